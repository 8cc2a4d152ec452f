// Finding things on the page by what the user sees: words of a PDF's text layer.
import type { Kest } from "./kest";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The client box of the first occurrence of `word` in the text layers. */
export async function wordBox(kest: Kest, word: string): Promise<Box> {
  const box = await kest.execute<Box | null>(
    `const word = arguments[0];
     for (const span of document.querySelectorAll('.pdf-text-layer span')) {
       const node = span.firstChild;
       const at = node?.nodeType === 3 ? node.data.indexOf(word) : -1;
       if (at < 0) continue;
       const range = document.createRange();
       range.setStart(node, at);
       range.setEnd(node, at + word.length);
       const r = range.getBoundingClientRect();
       return { left: r.left, top: r.top, width: r.width, height: r.height };
     }
     return null;`,
    word,
  );
  if (!box) throw new Error(`no "${word}" in the text layers`);
  return box;
}

export async function boxOf(kest: Kest, css: string): Promise<Box> {
  const box = await kest.execute<Box | null>(
    `const r = document.querySelector(arguments[0])?.getBoundingClientRect();
     return r ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;`,
    css,
  );
  if (!box) throw new Error(`nothing matches ${css}`);
  return box;
}

/** Opens `path` the way a user does: Open, then the (scripted) dialog answers. */
export async function openThroughDialog(kest: Kest, path: string): Promise<void> {
  await kest.queueDialogAnswers(path);
  await kest.click(".toolbar .btn-ghost");
}

export function cardCount(kest: Kest): Promise<number> {
  return kest.execute<number>("return document.querySelectorAll('.note-card').length");
}

/** A real click on the first element matching `css` whose text is exactly `text`. */
export async function clickText(kest: Kest, css: string, text: string): Promise<void> {
  const box = await kest.execute<Box | null>(
    `const match = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
     const r = match?.getBoundingClientRect();
     return r ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;`,
    css,
    text,
  );
  if (!box) throw new Error(`no ${css} reading "${text}"`);
  await kest.clickAt(box.left + box.width / 2, box.top + box.height / 2);
}
