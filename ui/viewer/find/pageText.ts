// A page's text as pieces, from the engine's text content or from the page's own text layer;
// both give the same pieces, so offsets in folded text mean the same on both sides.
import { openPdf } from "../engine/pdfEngine";
import { lineEnd, type TextPiece } from "./foldText";

interface ContentItem {
  str?: string;
  hasEOL?: boolean;
}

/** The text layer makes one run per non-empty item and a line break after every item that ends a line. */
export function piecesOfContent(items: readonly ContentItem[]): TextPiece[] {
  const pieces: TextPiece[] = [];
  for (const item of items) {
    if (item.str === undefined) continue;
    if (item.str !== "") pieces.push(item.str);
    if (item.hasEOL) pieces.push(lineEnd);
  }
  return pieces;
}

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

/** Extracts pages' text in a document of its own, in its own engine worker, apart from drawing. */
export interface PageTextSource {
  pageText(pageNumber: number): Promise<TextPiece[]>;
  release(): void;
}

export function openPageTextSource(fileData: Uint8Array): PageTextSource {
  const opening = openPdf(fileData.slice());
  return {
    async pageText(pageNumber) {
      const document = await opening.promise;
      const page = await document.getPage(pageNumber);
      try {
        // The options the text layer itself uses, so that both give the same items.
        return piecesOfContent((await page.getTextContent()).items as ContentItem[]);
      } finally {
        page.cleanup();
      }
    },
    release() {
      opening.destroy().catch(() => {});
    },
  };
}
