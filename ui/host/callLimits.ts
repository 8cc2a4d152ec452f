// What the page checks before and after a control call, so that no call hangs for ever: WebKit
// drops a message nested deeper than its own limit without a word, and a host that never answers
// would leave the operation waiting with no end.

/** The host refuses messages nested deeper than this (host/bridge/request.cpp). */
export const maxCallDepth = 256;

/** A control call that the host normally answers in milliseconds. */
export const controlCallLimitMs = 60_000;
/**
 * Calls that move or read a whole file's bytes (files, the PDF writer, pictures decoded in the host,
 * a file's fingerprint): large documents on slow disks take a while.
 */
export const bulkCallLimitMs = 10 * 60_000;

/**
 * How long to wait for `service.op`, or null for no limit: a dialog answers when the user does,
 * however long the dialog stays open.
 */
export function callLimitMs(service: string, op: string): number | null {
  if (service === "dialog") return null;
  if (service === "fs" || service === "pdf" || service === "image") return bulkCallLimitMs;
  if (service === "identity" && op === "fingerprint") return bulkCallLimitMs;
  return controlCallLimitMs;
}

/**
 * Whether `value` is nested deeper than `limit` levels of objects and arrays, counted as the host
 * counts them. Walks without recursion: a value deep enough to matter would overflow the stack.
 * A value that contains itself counts as too deep.
 */
export function nestedDeeperThan(value: unknown, limit: number): boolean {
  const pending: Array<[unknown, number]> = [[value, 0]];
  while (pending.length > 0) {
    const [item, depth] = pending.pop()!;
    if (typeof item !== "object" || item === null) continue;
    if (ArrayBuffer.isView(item) || item instanceof ArrayBuffer) continue;
    if (depth + 1 > limit) return true;
    const children = Array.isArray(item) ? item : Object.values(item);
    for (const child of children) pending.push([child, depth + 1]);
  }
  return false;
}
