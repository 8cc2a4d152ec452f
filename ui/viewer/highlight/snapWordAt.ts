// The whole word of a page's text layer under a point.
import { caretRangeAt } from "./caretRangeAt";
import { wordBoundsAt } from "./whitespace";

/**
 * How far outside a word's own box a point still counts as on the word, in CSS
 * pixels: enough for a hand that lands on the edge of a glyph.
 */
export const wordHitTolerance = 3;

/**
 * The caret hit test answers some position for any point over the text layer,
 * the blank between two lines included, and there it may name a run lines away.
 * A word is under the point only when the point lies within the word's own boxes.
 */
export function pointOnRange(range: Range, x: number, y: number, tolerance = wordHitTolerance): boolean {
  return Array.from(range.getClientRects()).some(
    (r) => x >= r.left - tolerance && x <= r.right + tolerance && y >= r.top - tolerance && y <= r.bottom + tolerance,
  );
}

/** A range over the word under (x, y) inside `textLayer`, or null when there is none. */
export function snapWordAt(x: number, y: number, textLayer: Element): Range | null {
  const caret = caretRangeAt(x, y, textLayer.ownerDocument);
  if (!caret || !textLayer.contains(caret.startContainer)) return null;
  const node = caret.startContainer;
  if (node.nodeType !== Node.TEXT_NODE) return null;
  const text = node.textContent ?? "";
  if (text === "") return null;
  const bounds = wordBoundsAt(text, caret.startOffset);
  if (!bounds) return null;
  const word = textLayer.ownerDocument.createRange();
  word.setStart(node, bounds[0]);
  word.setEnd(node, bounds[1]);
  return pointOnRange(word, x, y) ? word : null;
}
