// Learning page sizes in the background: batches that grow, pages near the view first, unreadable pages and abandonment.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { describe, expect, it, vi } from "vitest";
import { firstSizeBatch, learnPageSizes, sizesInFlight, type PdfPageInfo } from "./pageSizes";

function documentOf(count: number, unreadable: number[] = []) {
  const asked: number[] = [];
  const document = {
    numPages: count,
    getPage: async (n: number) => {
      asked.push(n);
      if (unreadable.includes(n)) throw new Error("Bad page tree");
      return { n, getViewport: () => ({ width: 600 + n, height: 800 }) };
    },
  } as unknown as PDFDocumentProxy;
  return { document, asked };
}

describe("learning page sizes", () => {
  it("asks in growing batches, each page once, the pages near the view first", async () => {
    const { document, asked } = documentOf(1000);
    const batches: Array<Array<[number, PdfPageInfo]>> = [];
    await learnPageSizes(document, { isAbandoned: () => false, nearView: () => [700, 1, 701], onBatch: (batch) => batches.push(batch) });
    expect(batches.map((batch) => batch.length)).toEqual([2, firstSizeBatch, 2 * firstSizeBatch, 4 * firstSizeBatch, 997 - 7 * firstSizeBatch]);
    expect(batches.slice(0, 2).map((batch) => batch.slice(0, 2).map(([page, info]) => [page, info.width]))).toEqual([
      [[700, 1300], [701, 1301]],
      [[2, 602], [3, 603]],
    ]);
    expect(new Set(asked).size).toBe(999);
    expect(asked).not.toContain(1);
  });

  it("leaves out a page the engine cannot read and stops asking once abandoned", async () => {
    vi.spyOn(console, "debug").mockImplementation(() => {});
    const { document, asked } = documentOf(600, [3]);
    let abandoned = false;
    const known: number[] = [];
    await learnPageSizes(document, {
      isAbandoned: () => abandoned,
      nearView: () => [],
      onBatch: (batch) => {
        known.push(...batch.map(([page]) => page));
        abandoned = true;
      },
    });
    expect(known).toHaveLength(firstSizeBatch - 1);
    expect(known).not.toContain(3);
    expect(asked).toHaveLength(firstSizeBatch);
  });

  // A page gone to while thousands of sizes are still to come: it is asked for
  // behind at most one round of requests and reported in a batch of its own.
  it.each([
    ["the last page (End)", 20000],
    ["a page in the middle (go to page, link, outline)", 12345],
  ])("reports %s soon after it comes into view", async (_, goal) => {
    const { document, asked } = documentOf(20000);
    const wentAt = 3000; // well inside the batch of 4,096 being learned
    const batches: Array<Array<[number, PdfPageInfo]>> = [];
    let reportedAt = -1;
    await learnPageSizes(document, {
      isAbandoned: () => false,
      nearView: () => (asked.length >= wentAt ? [goal - 1, goal] : []),
      onBatch: (batch) => {
        batches.push(batch);
        if (reportedAt < 0 && batch.some(([page]) => page === goal)) reportedAt = asked.length;
      },
    });
    expect(asked.indexOf(goal)).toBeLessThanOrEqual(wentAt + sizesInFlight);
    // Asked alone: nothing else is waited for before it is reported.
    expect(reportedAt).toBe(asked.indexOf(goal) + 1);
    // Every page is still learned, once.
    expect(new Set(asked).size).toBe(19999);
    expect(batches.flat()).toHaveLength(19999);
  });
});
