// Loading a PDF for the document view: a copy of the bytes to the engine, page 1 at once and the other pages' sizes after, and abandonment by a newer load.
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { NoPagesError, OpenTimeoutError } from "../engine/loadFailure";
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
  /**
   * Leaves the document's own annotations with these ids out of every drawing
   * from now on (and shows again those left out before but not listed now).
   * False when nothing changed or no document is loaded.
   */
  hideAnnotations(ids: ReadonlySet<string>): boolean;
  /** The engine's document once opened (its outline and destinations are read from it); null before and after. */
  document(): PDFDocumentProxy | null;
}

/**
 * How long the engine may take to open a document and give page 1: far
 * beyond what a sound file needs (a 2,000-page file takes about 1.5 s to give
 * every page's size), so that only an engine stuck inside a damaged file runs into it.
 */
export function openTimeLimitMs(byteLength: number): number {
  return 30_000 + Math.ceil(byteLength / 1_048_576) * 1_000;
}

/**
 * How long page 1 waits for the annotations to leave out of its first drawing:
 * the answer is one small query, so only a database kept busy elsewhere runs into it.
 */
const hiddenAtFirstWaitMs = 1000;

/**
 * `onFirstPage` gets page 1 as soon as it is known, before the other pages are
 * asked for; `sizes` then hears of the other pages in batches, in the background.
 * The document's own annotations in `hiddenAtFirst` are left out before page 1 is drawn.
 */
export function loadPdf(
  fileData: Uint8Array,
  open: PdfOpener,
  onFirstPage?: (page: PDFPageProxy) => void,
  timeLimitMs = openTimeLimitMs(fileData.byteLength),
  sizes?: SizeListener,
  hiddenAtFirst?: Promise<ReadonlySet<string>>,
): PdfLoad {
  let abandoned = false;
  let loaded: PDFDocumentProxy | null = null;
  let hidden: ReadonlySet<string> = new Set();
  const hide = (document: PDFDocumentProxy, ids: ReadonlySet<string>): boolean => {
    const unchanged = ids.size === hidden.size && [...ids].every((id) => hidden.has(id));
    if (unchanged) return false;
    const storage = document.annotationStorage;
    for (const id of hidden) if (!ids.has(id)) storage.remove(id);
    for (const id of ids) storage.setValue(id, { noView: true });
    hidden = new Set(ids);
    return true;
  };
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The engine takes the bytes it is given over to its worker; the caller's stay whole.
  const opening = open(fileData.slice());
  const release = () => void opening.destroy().catch(() => {});

  // An engine that never answers would leave "Loading…" up for good.
  const timedOut = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new OpenTimeoutError(timeLimitMs)), timeLimitMs);
  });
  timedOut.catch(() => {});
  let settleAbandoned!: () => void;
  const abandonment = new Promise<null>((resolve) => (settleAbandoned = () => resolve(null)));

  const pagesOf = async (): Promise<PdfPageEntry[] | null> => {
    const document = await opening.promise;
    if (abandoned) return null;
    if (document.numPages < 1) throw new NoPagesError();
    loaded = document;
    // The worker answers in the order it is asked: whatever page 1 needs
    // next (its drawing) goes ahead of the other pages' sizes.
    const firstPage = document.getPage(1);
    if (hiddenAtFirst) {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), hiddenAtFirstWaitMs)));
      const ids = await Promise.race([hiddenAtFirst.catch(() => null), late]);
      clearTimeout(timer);
      if (ids && !abandoned) hide(document, ids);
    }
    const first = await firstPage;
    if (abandoned) return null;
    onFirstPage?.(first);
    const pages = estimatedPages(pageInfo(first), document.numPages);
    if (sizes && document.numPages > 1) {
      // Started once the caller has laid the estimated list out, and not before it allows.
      const start = () => void learnPageSizes(document, { isAbandoned: () => abandoned, ...sizes });
      setTimeout(() => void (sizes.mayStart?.() ?? Promise.resolve()).then(start), 0);
    }
    return pages;
  };

  const pages = pagesOf();
  // Once the time is up the engine's late answer, or its failure, goes nowhere.
  pages.catch(() => {});

  const result = (async () => {
    try {
      return await Promise.race([pages, timedOut, abandonment]);
    } catch (error) {
      if (abandoned) return null;
      release();
      throw error;
    } finally {
      clearTimeout(timer);
    }
  })();

  return {
    result,
    abandon() {
      abandoned = true;
      clearTimeout(timer);
      settleAbandoned();
      release();
    },
    cleanup: () => (loaded && !abandoned ? loaded.cleanup() : Promise.resolve()),
    hideAnnotations: (ids) => (!loaded || abandoned ? false : hide(loaded, ids)),
    document: () => (abandoned ? null : loaded),
  };
}
