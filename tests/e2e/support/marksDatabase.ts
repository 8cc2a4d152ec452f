// The app's own database, reached as the page reaches it: through the host's SQL service.
import type { Kest } from "./kest";

export async function sql<T>(kest: Kest, op: "execute" | "select", query: string, values: unknown[] = []): Promise<T> {
  const loaded = await kest.callHost<string>("sql", "load", { url: "sqlite:kest.db" });
  if (!loaded.ok) throw new Error(loaded.error);
  const reply = await kest.callHost<T>("sql", op, { db: loaded.value, query, values });
  if (!reply.ok) throw new Error(reply.error);
  return reply.value!;
}

/** Waits for a notice of the document now open (an earlier document's may still be fading). */
export const waitForNotice = (kest: Kest, start: string) =>
  kest.waitFor(`[...document.querySelectorAll('.arrival-notice-text')].some((e) => e.textContent.startsWith(${JSON.stringify(start)}))`);
