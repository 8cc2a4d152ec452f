import { describe, expect, it, vi } from "vitest";
import type { PDFDocumentProxy } from "pdfjs-dist";
import { loadPdf, type PdfOpener, type PdfPageInfo } from "./loadPdf";
import { withArrivals } from "./pageSizes";

/** An engine that opens a document of the given page sizes when the test says so. */
function fakeEngine(sizes: [number, number][]) {
  const handed: Uint8Array[] = [];
  const destroy = vi.fn(() => Promise.resolve());
  let arrive!: () => void;
  let fail!: (error: Error) => void;
  const asked: number[] = [];
  const document = {
    numPages: sizes.length,
    getPage: async (n: number) => {
      asked.push(n);
      return { n, getViewport: () => ({ width: sizes[n - 1][0], height: sizes[n - 1][1] }) };
    },
  } as unknown as PDFDocumentProxy;
  const open: PdfOpener = (bytes) => {
    handed.push(bytes);
    return {
      promise: new Promise((resolve, reject) => {
        arrive = () => resolve(document);
        fail = reject;
      }),
      destroy,
    };
  };
  return { open, handed, asked, destroy, arrive: () => arrive(), fail: (e: Error) => fail(e) };
}

describe("loadPdf", () => {
  /** Collects the batches of sizes that arrive after the first list. */
  function arrivals(nearView: readonly number[] = []) {
    const batches: Array<Array<[number, PdfPageInfo]>> = [];
    let settle!: () => void;
    const done = new Promise<void>((resolve) => (settle = resolve));
    let expected = 0;
    return {
      batches,
      listener: { nearView: () => nearView, onBatch: (batch: Array<[number, PdfPageInfo]>) => (batches.push(batch), batches.flat().length === expected && settle()) },
      all: (count: number) => ((expected = count), done),
    };
  }

  it("hands the engine a copy of the bytes, lists every page at page 1's size at once, then corrects them as they arrive", async () => {
    const engine = fakeEngine([[612, 792], [792, 612], [612, 792]]);
    const bytes = new Uint8Array([37, 80, 68, 70]);
    const sizes = arrivals();
    const load = loadPdf(bytes, engine.open, undefined, sizes.listener);
    expect(engine.handed[0]).toEqual(bytes);
    expect(engine.handed[0]).not.toBe(bytes);
    engine.arrive();
    const pages = (await load.result)!;
    expect(pages.map(({ proxy, width, height }) => [proxy !== null, width, height])).toEqual([
      [true, 612, 792],
      [false, 612, 792],
      [false, 612, 792],
    ]);
    await sizes.all(2);
    const corrected = sizes.batches.reduce(withArrivals, pages);
    expect(corrected.map(({ width, height }) => [width, height])).toEqual([[612, 792], [792, 612], [612, 792]]);
    expect(engine.destroy).not.toHaveBeenCalled();
  });

  it("hands page 1 over before any other page is asked for, then asks for the pages near the view first", async () => {
    const engine = fakeEngine([[612, 792], [612, 792], [612, 792], [612, 792]]);
    const askedBeforeFirst: number[][] = [];
    const sizes = arrivals([4]);
    const load = loadPdf(new Uint8Array(1), engine.open, () => askedBeforeFirst.push([...engine.asked]), sizes.listener);
    engine.arrive();
    await load.result;
    await sizes.all(3);
    expect(askedBeforeFirst).toEqual([[1]]);
    expect(engine.asked).toEqual([1, 4, 2, 3]);
    expect(sizes.batches.flat().map(([page, info]) => [page, (info.proxy as unknown as { n: number }).n])).toEqual([[4, 4], [2, 2], [3, 3]]);
  });

  it("an abandoned load yields nothing and releases the document, arrived or not", async () => {
    const early = fakeEngine([[612, 792]]);
    const load = loadPdf(new Uint8Array(1), early.open);
    load.abandon();
    expect(early.destroy).toHaveBeenCalled();
    early.arrive();
    expect(await load.result).toBeNull();

    const late = fakeEngine([[612, 792]]);
    const finished = loadPdf(new Uint8Array(1), late.open);
    late.arrive();
    await finished.result;
    finished.abandon();
    expect(late.destroy).toHaveBeenCalled();
  });

  it("rejects with the engine's error, or for a document without pages, and releases the document", async () => {
    const damaged = fakeEngine([]);
    const load = loadPdf(new Uint8Array(1), damaged.open);
    damaged.fail(Object.assign(new Error("Invalid PDF structure."), { name: "InvalidPDFException" }));
    await expect(load.result).rejects.toMatchObject({ name: "InvalidPDFException" });
    expect(damaged.destroy).toHaveBeenCalled();

    const empty = fakeEngine([]);
    const emptyLoad = loadPdf(new Uint8Array(1), empty.open);
    empty.arrive();
    await expect(emptyLoad.result).rejects.toMatchObject({ name: "NoPagesError" });
    expect(empty.destroy).toHaveBeenCalled();
  });

  it("a failure after abandonment is not reported", async () => {
    const engine = fakeEngine([]);
    const load = loadPdf(new Uint8Array(1), engine.open);
    load.abandon();
    engine.fail(new Error("Worker was destroyed"));
    expect(await load.result).toBeNull();
  });
});
