// Loading a PDF for the document view: a copy of the bytes to the engine, page 1 at once and the other pages' sizes after, and abandonment by a newer load.
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { NoPagesError } from "../engine/loadFailure";
import { estimatedPages, learnPageSizes, pageInfo, type PdfPageEntry, type PdfPageInfo } from "./pageSizes";

export type { EstimatedPage, PdfPageEntry, PdfPageInfo } from "./pageSizes";

export interface PdfOpener {
  (bytes: Uint8Array): { promise: Promise<PDFDocumentProxy>; destroy(): Promise<void> };
}

/** Where the sizes of pages after the first go as they arrive, and which pages to learn first. */
export interface SizeListener {
  /** Settles when the other sizes may be asked for: page 1's drawing goes first. */
  mayStart?(): Promise<void>;
  nearView(): readonly number[];
  onBatch(batch: Array<[number, PdfPageInfo]>): void;
}

export interface PdfLoad {
  /**
   * The page list as soon as page 1 is known, every other page estimated from
   * it; null once the load has been abandoned. Rejects when the engine cannot open the document.
   */
  result: Promise<PdfPageEntry[] | null>;
  /** Marks the load abandoned and releases its document, whether it has arrived or not. */
  abandon(): void;
  /** Empties the engine's caches of the loaded document; pages stay usable and parse again when drawn. */
  cleanup(): Promise<void>;
}

/**
 * `onFirstPage` gets page 1 as soon as it is known, before the other pages are
 * asked for; `sizes` then hears of the other pages in batches, in the background.
 */
export function loadPdf(
  fileData: Uint8Array,
  open: PdfOpener,
  onFirstPage?: (page: PDFPageProxy) => void,
  sizes?: SizeListener,
): PdfLoad {
  let abandoned = false;
  let loaded: PDFDocumentProxy | null = null;
  // The engine takes the bytes it is given over to its worker; the caller's stay whole.
  const opening = open(fileData.slice());
  const release = () => void opening.destroy().catch(() => {});

  const result = (async () => {
    try {
      const document = await opening.promise;
      if (abandoned) return null;
      if (document.numPages < 1) throw new NoPagesError();
      loaded = document;
      // The worker answers in the order it is asked: whatever page 1 needs
      // next (its drawing) goes ahead of the other pages' sizes.
      const first = await document.getPage(1);
      if (abandoned) return null;
      onFirstPage?.(first);
      const pages = estimatedPages(pageInfo(first), document.numPages);
      if (sizes && document.numPages > 1) {
        // Started once the caller has laid the estimated list out, and not before it allows.
        const start = () => void learnPageSizes(document, { isAbandoned: () => abandoned, ...sizes });
        setTimeout(() => void (sizes.mayStart?.() ?? Promise.resolve()).then(start), 0);
      }
      return pages;
    } catch (error) {
      if (abandoned) return null;
      release();
      throw error;
    }
  })();

  return {
    result,
    abandon() {
      abandoned = true;
      release();
    },
    cleanup: () => (loaded && !abandoned ? loaded.cleanup() : Promise.resolve()),
  };
}
