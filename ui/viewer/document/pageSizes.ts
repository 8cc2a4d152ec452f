// Every page's size after the first, learned in the background in batches, the pages near the view first.
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";

/** One page of the open PDF: the engine's handle and the page's size at zoom 1 in CSS pixels, rotation applied. */
export interface PdfPageInfo {
  proxy: PDFPageProxy;
  width: number;
  height: number;
}

/** A page whose size is not known yet: laid out at page 1's size, drawn once its handle arrives. */
export interface EstimatedPage {
  proxy: null;
  width: number;
  height: number;
}

export type PdfPageEntry = PdfPageInfo | EstimatedPage;

/**
 * Pages reported together. The first batch is small so that the pages near
 * the view are corrected soon; later ones grow, since every batch lays the
 * whole column out again.
 */
export const firstSizeBatch = 128;
export const largestSizeBatch = 4096;
/**
 * Pages asked of the engine at once. Its worker answers in the order it is
 * asked, so a page the reader goes to waits behind at most this many others
 * rather than behind a whole batch of thousands.
 */
export const sizesInFlight = 128;

export function pageInfo(proxy: PDFPageProxy): PdfPageInfo {
  const { width, height } = proxy.getViewport({ scale: 1 });
  return { proxy, width, height };
}

/** The document laid out from page 1 alone: every other page assumed alike. */
export function estimatedPages(first: PdfPageInfo, count: number): PdfPageEntry[] {
  const estimate: EstimatedPage = { proxy: null, width: first.width, height: first.height };
  return [first, ...Array.from({ length: count - 1 }, () => estimate)];
}

export interface SizeArrivals {
  isAbandoned(): boolean;
  /** Pages the reader is looking at or about to: asked for before the rest. */
  nearView(): readonly number[];
  /** A batch of pages now known, as [1-based page number, info]. */
  onBatch(batch: Array<[number, PdfPageInfo]>): void;
}

/**
 * Asks for the sizes a few pages at a time. Pages near the view not yet asked
 * for are asked alone and reported at once, with whatever else is known, so a
 * page gone to is laid out and drawn without waiting for the batch around it;
 * otherwise a report goes out when a batch is full.
 */
export async function learnPageSizes(document: PDFDocumentProxy, arrivals: SizeArrivals): Promise<void> {
  const count = document.numPages;
  const asked = new Uint8Array(count + 1);
  asked[1] = 1;
  let next = 2;
  let size = firstSizeBatch;
  let known: Array<[number, PdfPageInfo]> = [];
  let askedForBatch = 0;
  const report = (full: boolean) => {
    arrivals.onBatch(known);
    known = [];
    askedForBatch = 0;
    if (full) size = Math.min(largestSizeBatch, size * 2);
  };
  for (;;) {
    if (arrivals.isAbandoned()) return;
    const chunk: number[] = [];
    const take = (page: number) => {
      if (page >= 1 && page <= count && !asked[page]) {
        asked[page] = 1;
        chunk.push(page);
      }
    };
    for (const page of arrivals.nearView()) if (chunk.length < sizesInFlight) take(page);
    const nearViewAsked = chunk.length > 0;
    if (!nearViewAsked) while (chunk.length < sizesInFlight && askedForBatch < size - chunk.length && next <= count) take(next++);
    if (chunk.length === 0) break;
    const answers = await Promise.all(
      chunk.map(async (page): Promise<[number, PdfPageInfo] | null> => {
        try {
          return [page, pageInfo(await document.getPage(page))];
        } catch (error) {
          // A page the engine cannot read keeps its estimate and stays blank.
          if (!arrivals.isAbandoned()) console.debug(`[kest] page ${page} could not be read:`, error instanceof Error ? error.message : error);
          return null;
        }
      }),
    );
    if (arrivals.isAbandoned()) return;
    for (const answer of answers) if (answer) known.push(answer);
    askedForBatch += chunk.length;
    if (nearViewAsked || askedForBatch >= size) report(askedForBatch >= size);
  }
  if (askedForBatch > 0) arrivals.onBatch(known);
}

/** The page list with a batch of known pages put in place of their estimates; a new list. */
export function withArrivals(pages: readonly PdfPageEntry[], batch: ReadonlyArray<[number, PdfPageInfo]>): PdfPageEntry[] {
  const next = pages.slice();
  for (const [page, info] of batch) next[page - 1] = info;
  return next;
}
