// Matches of a folded query placed on a page through its own text layer: DOM ranges over the
// runs, their rectangles on the frame, and the whole words a highlight of one would cover.
import type { NormRect } from "../../store/annotation";
import { mergeLineRects } from "../highlight/mergeLineRects";
import { trimWhitespace, wordBoundsAt } from "../highlight/whitespace";
import { toNormRect, type Box } from "../page/frameCoordinates";
import { foldPieces, matchSpans } from "./foldText";
import { piecesOfTextLayer } from "./pageText";

/** One range per match of `query` in the text layer, in content order. */
export function matchRanges(textLayer: Element, query: string): Range[] {
  if (query === "") return [];
  const { pieces, nodes } = piecesOfTextLayer(textLayer);
  const { text, map } = foldPieces(pieces, true);
  return matchSpans(text, query).map(([start, end]) => {
    const last = end - 1;
    const range = textLayer.ownerDocument.createRange();
    range.setStart(nodes[map!.piece[start]!]!, map!.start[start]!);
    range.setEnd(nodes[map!.piece[last]!]!, map!.end[last]!);
    return range;
  });
}

/** The range's rectangles as fractions of `frame`, one per line. */
export function rangeRects(range: Range, frame: Box): NormRect[] {
  if (!(frame.width > 0 && frame.height > 0)) return [];
  const rects = Array.from(range.getClientRects())
    .filter((r) => r.width > 1 && r.height > 1)
    .map((r) => toNormRect(r, frame));
  return mergeLineRects(rects);
}

/** The range widened to whole words at both ends, as a drag from its first word to its last selects. */
export function wholeWords(range: Range): Range {
  const words = range.cloneRange();
  const { startContainer, startOffset, endContainer, endOffset } = range;
  if (startContainer.nodeType === Node.TEXT_NODE) {
    const bounds = wordBoundsAt((startContainer as Text).data, startOffset);
    if (bounds) words.setStart(startContainer, bounds[0]);
  }
  if (endContainer.nodeType === Node.TEXT_NODE) {
    const bounds = wordBoundsAt((endContainer as Text).data, endOffset);
    if (bounds) words.setEnd(endContainer, bounds[1]);
  }
  return words;
}

/** What a highlight of `range` stores: its line rectangles and its trimmed text. */
export function highlightOf(range: Range, frame: Box): { rects: NormRect[]; selectedText: string } | null {
  const words = wholeWords(range);
  const rects = rangeRects(words, frame);
  const selectedText = trimWhitespace(words.toString());
  return rects.length > 0 && selectedText !== "" ? { rects, selectedText } : null;
}
