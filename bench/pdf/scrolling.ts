// The scroll both viewers are given before their memory is read: one screen further down at a time, to the end.
import type { Kest } from "../../tests/e2e/support/kest";

// One screen further down, at once (the area may scroll smoothly); true once at the end.
const scrollOneScreen = `
  const area = document.querySelector(arguments[0]);
  area.scrollTo({ top: area.scrollTop + area.clientHeight, behavior: 'instant' });
  return area.scrollTop + area.clientHeight >= area.scrollHeight - 1;`;

/** Scrolls the element matching `area` screen by screen, a frame apart, until its end is in view. */
export async function scrollToEnd(kest: Kest, area: string): Promise<void> {
  while (!(await kest.execute<boolean>(scrollOneScreen, area))) await new Promise((r) => setTimeout(r, 16));
}
