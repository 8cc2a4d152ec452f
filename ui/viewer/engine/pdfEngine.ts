// The PDF engine: its worker's location (set once, when the interface loads), opening documents and building text layers.
import "./readableStreamIteration";
// The engine's build for older engines: the web view lacks some recent
// JavaScript built-ins that its modern build relies on.
import {
  GlobalWorkerOptions,
  TextLayer,
  getDocument,
  type PDFDocumentProxy,
  type PDFPageProxy,
  type PageViewport,
} from "pdfjs-dist/legacy/build/pdf.mjs";
import workerUrl from "./pdf.worker.ts?worker&url";
import { BuiltinDataFactory } from "./builtinData";
import type { TextLayerBuild } from "../render/pageRenderer";

GlobalWorkerOptions.workerSrc = workerUrl;

export type { PDFDocumentProxy, PDFPageProxy, PageViewport };

/** A document being opened: its result, and a way to release it whether it has arrived or not. */
export interface PdfOpening {
  promise: Promise<PDFDocumentProxy>;
  destroy(): Promise<void>;
}

/** Opens PDF bytes in the background worker. The engine takes ownership of `bytes`. */
export function openPdf(bytes: Uint8Array): PdfOpening {
  const task = getDocument({
    data: bytes,
    enableXfa: false,
    // Fonts that a document does not embed come from the built-in standard fonts,
    // so pages look the same whatever fonts the system has.
    useSystemFonts: false,
    useWorkerFetch: false,
    BinaryDataFactory: BuiltinDataFactory,
  });
  return { promise: task.promise, destroy: () => task.destroy() };
}

/** Fills `container` with the page's text runs placed over the glyphs of a raster drawn at `viewport`. */
export function buildTextLayer(page: PDFPageProxy, container: HTMLElement, viewport: PageViewport): TextLayerBuild {
  return new TextLayer({ textContentSource: page.streamTextContent(), container, viewport });
}
