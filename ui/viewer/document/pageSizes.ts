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
 * Pages asked for together. The first batch is small so that the pages near
 * the view are corrected soon; later ones grow, since every batch lays the
 * whole column out again.
 */
export const firstSizeBatch = 128;
export const largestSizeBatch = 4096;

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

export async function learnPageSizes(document: PDFDocumentProxy, arrivals: SizeArrivals): Promise<void> {
  const count = document.numPages;
  const asked = new Uint8Array(count + 1);
  asked[1] = 1;
  let next = 2;
  let size = firstSizeBatch;
  for (;;) {
    if (arrivals.isAbandoned()) return;
    const batch: number[] = [];
    const take = (page: number) => {
      if (page >= 1 && page <= count && !asked[page]) {
        asked[page] = 1;
        batch.push(page);
      }
    };
    for (const page of arrivals.nearView()) if (batch.length < size) take(page);
    while (batch.length < size && next <= count) take(next++);
    size = Math.min(largestSizeBatch, size * 2);
    if (batch.length === 0) return;
    const answers = await Promise.all(
      batch.map(async (page): Promise<[number, PdfPageInfo] | null> => {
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
    arrivals.onBatch(answers.filter((answer): answer is [number, PdfPageInfo] => answer !== null));
  }
}

/** The page list with a batch of known pages put in place of their estimates; a new list. */
export function withArrivals(pages: readonly PdfPageEntry[], batch: ReadonlyArray<[number, PdfPageInfo]>): PdfPageEntry[] {
  const next = pages.slice();
  for (const [page, info] of batch) next[page - 1] = info;
  return next;
}
