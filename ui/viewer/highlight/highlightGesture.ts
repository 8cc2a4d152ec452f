// The Highlight tool's press, drag and release on one page: whole words, one rectangle per text line.
import type { NormRect } from "../../store/annotation";
import { toNormRect } from "../page/frameCoordinates";
import { joinRanges } from "./joinRanges";
import { mergeLineRects } from "./mergeLineRects";
import { replaceSelection } from "./replaceSelection";
import { snapWordAt } from "./snapWordAt";
import { trimWhitespace } from "./whitespace";

export interface HighlightSurface {
  /** The page frame: it captures the pointer and measures the result. */
  frame: HTMLElement;
  /** The page's text layer, whose runs hold the words. */
  textLayer: HTMLElement;
}

export interface HighlightResult {
  rects: NormRect[];
  selectedText: string;
}

/** The word selection of one page view; at most one gesture is in progress. */
export class HighlightGesture {
  private anchor: Range | null = null;
  private pointerId: number | null = null;

  get selecting(): boolean {
    return this.anchor !== null;
  }

  press(event: PointerEvent, { frame, textLayer }: HighlightSurface): void {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Node) || !textLayer.contains(target)) {
      console.debug("[kest] highlight click: target outside text layer", {
        target,
        tag: target instanceof Element ? target.tagName : undefined,
        textLayerSpans: textLayer.querySelectorAll("span").length,
      });
      return;
    }
    const word = snapWordAt(event.clientX, event.clientY, textLayer);
    if (!word) {
      console.debug("[kest] highlight click: no word at point");
      return;
    }
    console.debug(`[kest] highlight anchor word: ${JSON.stringify(word.toString())}`);
    event.preventDefault();
    frame.setPointerCapture(event.pointerId);
    this.pointerId = event.pointerId;
    this.anchor = word.cloneRange();
    replaceSelection(word);
  }

  drag(event: PointerEvent, { textLayer }: HighlightSurface): void {
    if (!this.anchor) return;
    // Between words, off this page's text or over a stroke's hit area there is no
    // word: the selection keeps the last word reached.
    const word = snapWordAt(event.clientX, event.clientY, textLayer);
    if (word) replaceSelection(joinRanges(this.anchor, word));
  }

  /**
   * Abandons a gesture in progress, as when the tool changes during the drag:
   * the capture and the selection go, and the release that follows finds no
   * gesture and creates nothing.
   */
  abandon(frame: HTMLElement): void {
    if (!this.anchor) return;
    if (this.pointerId !== null && frame.hasPointerCapture(this.pointerId)) frame.releasePointerCapture(this.pointerId);
    this.anchor = null;
    this.pointerId = null;
    frame.ownerDocument.getSelection()?.removeAllRanges();
  }

  /** Ends the gesture (a release or a cancel) and gives what the selection covered, if anything. */
  release(event: PointerEvent, { frame }: HighlightSurface): HighlightResult | null {
    if (!this.anchor) return null;
    if (frame.hasPointerCapture(event.pointerId)) frame.releasePointerCapture(event.pointerId);
    this.anchor = null;
    this.pointerId = null;

    const selection = frame.ownerDocument.getSelection();
    if (!selection || selection.rangeCount === 0 || selection.isCollapsed) {
      selection?.removeAllRanges();
      return null;
    }
    const range = selection.getRangeAt(0);
    const box = frame.getBoundingClientRect();
    const rects = Array.from(range.getClientRects())
      .filter((r) => r.width > 1 && r.height > 1)
      .map((r) => toNormRect(r, box));
    const merged = mergeLineRects(rects);
    const selectedText = trimWhitespace(range.toString());
    selection.removeAllRanges();
    if (merged.length === 0 || selectedText === "") return null;
    return { rects: merged, selectedText };
  }
}
