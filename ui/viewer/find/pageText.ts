// A page's text as pieces, from the page's own text layer: the runs it shows and its line breaks.
import { lineEnd, type TextPiece } from "./foldText";

/** The pieces of a built text layer, and the text node behind each text piece. */
export function piecesOfTextLayer(textLayer: Element): { pieces: TextPiece[]; nodes: Array<Text | null> } {
  const pieces: TextPiece[] = [];
  const nodes: Array<Text | null> = [];
  const walker = textLayer.ownerDocument.createTreeWalker(textLayer, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      const text = node as Text;
      if (text.data === "") continue;
      pieces.push(text.data);
      nodes.push(text);
    } else if ((node as Element).tagName === "BR") {
      pieces.push(lineEnd);
      nodes.push(null);
    }
  }
  return { pieces, nodes };
}
