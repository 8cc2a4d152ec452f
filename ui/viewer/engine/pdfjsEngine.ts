// The PDF engine's own code: its worker's location, opening documents, text layers and its date reader.
// Only pdfEngine.ts imports this module, and only when a PDF is opened.
import "./readableStreamIteration";
// The engine's build for older engines: the web view lacks some recent
// JavaScript built-ins that its modern build relies on.
import { GlobalWorkerOptions, PDFDateString, PDFWorker, TextLayer, getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";
import type { PDFDocumentProxy, PDFPageProxy, PageViewport } from "pdfjs-dist/legacy/build/pdf.mjs";
import workerUrl from "./pdf.worker.ts?worker&url";
import { BuiltinDataFactory } from "./builtinData";
import type { TextLayerBuild } from "../render/pageRenderer";

GlobalWorkerOptions.workerSrc = workerUrl;

let waiting: PDFWorker | null = null;

/**
 * Starts the worker the next document opened will use, so that its script is
 * fetched and parsed while the file's bytes are still being read.
 */
export function startWorker(): void {
  waiting ??= new PDFWorker();
}

/** Every document has a worker of its own: the one started beforehand, or a new one. */
function takeWorker(): PDFWorker {
  const worker = waiting ?? new PDFWorker();
  waiting = null;
  return worker;
}

/** Opens a document; `destroy` releases it and its worker, whether it has opened or not. */
export function openDocument(bytes: Uint8Array) {
  const worker = takeWorker();
  const task = getDocument({
    data: bytes,
    worker,
    enableXfa: false,
    // Fonts that a document does not embed come from the built-in standard fonts,
    // so pages look the same whatever fonts the system has.
    useSystemFonts: false,
    useWorkerFetch: false,
    BinaryDataFactory: BuiltinDataFactory,
  });
  return {
    promise: task.promise,
    destroy: async () => {
      // A worker handed to the engine outlives the document unless it is ended here.
      try {
        await task.destroy();
      } finally {
        worker.destroy();
      }
    },
  };
}

export function buildTextLayer(page: PDFPageProxy, container: HTMLElement, viewport: PageViewport): TextLayerBuild {
  return new TextLayer({ textContentSource: page.streamTextContent(), container, viewport });
}

/** A date as PDF files write it ("D:20240131…"), or null when it is not one. */
export function parsePdfDate(date: string): Date | null {
  return PDFDateString.toDateObject(date);
}

export type { PDFDocumentProxy };
