// The PDF engine as the interface uses it: opening documents and building text layers. The engine's
// code (about a megabyte of script) is fetched and parsed the first time a PDF is opened, so a start
// without a PDF, or with a picture, never pays for it.
import type { PDFDocumentProxy, PDFPageProxy, PageViewport } from "pdfjs-dist/legacy/build/pdf.mjs";
import type { TextLayerBuild } from "../render/pageRenderer";

export type { PDFDocumentProxy, PDFPageProxy, PageViewport };

type Engine = typeof import("./pdfjsEngine");

let loading: Promise<Engine> | null = null;
let loaded: Engine | null = null;

/** The engine, loaded on first use; callers may start this early when they know a PDF is coming. */
export function loadPdfEngine(): Promise<Engine> {
  loading ??= import("./pdfjsEngine").then(
    (engine) => (loaded = engine),
    (error: unknown) => {
      loading = null; // a later opening tries again
      throw error;
    },
  );
  return loading;
}

/**
 * Called when a PDF is chosen, before its bytes are read: the engine's code
 * loads and the worker that will open the document starts meanwhile.
 */
export function preparePdfEngine(): Promise<void> {
  return loadPdfEngine().then((engine) => engine.startWorker());
}

/** A document being opened: its result, and a way to release it whether it has arrived or not. */
export interface PdfOpening {
  promise: Promise<PDFDocumentProxy>;
  destroy(): Promise<void>;
}

/** Opens PDF bytes in the background worker. The engine takes ownership of `bytes`. */
export function openPdf(bytes: Uint8Array): PdfOpening {
  let task: ReturnType<Engine["openDocument"]> | null = null;
  let destroyed = false;
  const promise = loadPdfEngine().then((engine) => {
    if (destroyed) throw new Error("the document was closed before it opened");
    task = engine.openDocument(bytes);
    return task.promise;
  });
  return {
    promise,
    destroy: async () => {
      destroyed = true;
      await task?.destroy();
    },
  };
}

/** Fills `container` with the page's text runs placed over the glyphs of a raster drawn at `viewport`. */
export function buildTextLayer(page: PDFPageProxy, container: HTMLElement, viewport: PageViewport): TextLayerBuild {
  // A page exists only once its document has opened, and with it the engine.
  if (!loaded) throw new Error("text layers are built only for pages of an opened document");
  return loaded.buildTextLayer(page, container, viewport);
}
