// The whole word of a page's text layer under a point.
import { caretRangeAt } from "./caretRangeAt";
import { wordBoundsAt } from "./whitespace";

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
  return word;
}
