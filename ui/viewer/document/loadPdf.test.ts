import { afterEach, describe, expect, it, vi } from "vitest";
import type { PDFDocumentProxy } from "pdfjs-dist";
import { describeLoadFailure } from "../engine/loadFailure";
import { loadPdf, openTimeLimitMs, type PdfOpener, type PdfPageInfo } from "./loadPdf";
import { withArrivals } from "./pageSizes";

/** An engine that opens a document of the given page sizes when the test says so. */
function fakeEngine(sizes: [number, number][]) {
  const handed: Uint8Array[] = [];
  const destroy = vi.fn(() => Promise.resolve());
  let arrive!: () => void;
  let fail!: (error: Error) => void;
  const asked: number[] = [];
  const storage = new Map<string, unknown>();
  const document = {
    numPages: sizes.length,
    annotationStorage: { setValue: (id: string, value: unknown) => storage.set(id, value), remove: (id: string) => storage.delete(id) },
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
  return { open, handed, asked, destroy, storage, arrive: () => arrive(), fail: (e: Error) => fail(e) };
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
    const load = loadPdf(bytes, engine.open, undefined, undefined, sizes.listener);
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
    const load = loadPdf(new Uint8Array(1), engine.open, () => askedBeforeFirst.push([...engine.asked]), undefined, sizes.listener);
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

  describe("an engine that never finishes opening", () => {
    afterEach(() => vi.useRealTimers());

    it("gives up after the time limit with the other failures' message and releases the document", async () => {
      vi.useFakeTimers();
      const stuck = fakeEngine([[612, 792]]);
      const load = loadPdf(new Uint8Array(1), stuck.open, undefined, 5_000);
      const outcome = load.result.then(() => "opened", describeLoadFailure);
      await vi.advanceTimersByTimeAsync(4_999);
      expect(stuck.destroy).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(await outcome).toBe("This PDF cannot be opened: it did not finish opening within 5 seconds; the file may be damaged.");
      expect(stuck.destroy).toHaveBeenCalled();
    });

    it("is not limited once it has opened, nor once another file replaced it", async () => {
      const quick = fakeEngine([[612, 792]]);
      const opened = loadPdf(new Uint8Array(1), quick.open, undefined, 50);
      quick.arrive();
      expect(await opened.result).toHaveLength(1);
      const replaced = loadPdf(new Uint8Array(1), fakeEngine([[612, 792]]).open, undefined, 50);
      replaced.abandon();
      await new Promise((r) => setTimeout(r, 100));
      expect(await replaced.result).toBeNull();
      expect(quick.destroy).not.toHaveBeenCalled();
    });

    it.each([
      [0, 30_000],
      [600_000, 31_000],
      [100 * 1_048_576, 130_000],
    ])("a file of %i bytes gets %i ms", (bytes, limit) => {
      expect(openTimeLimitMs(bytes)).toBe(limit);
    });
  });

  it("leaves out the annotations it is told to, shows again those dropped from the list, and says when nothing changed", async () => {
    const engine = fakeEngine([[612, 792]]);
    const load = loadPdf(new Uint8Array(1), engine.open);
    expect(load.hideAnnotations(new Set(["4R"]))).toBe(false); // nothing loaded yet
    engine.arrive();
    await load.result;
    expect(load.hideAnnotations(new Set(["4R", "5R"]))).toBe(true);
    expect(Object.fromEntries(engine.storage)).toEqual({ "4R": { noView: true }, "5R": { noView: true } });
    expect(load.hideAnnotations(new Set(["5R", "4R"]))).toBe(false);
    expect(load.hideAnnotations(new Set(["5R"]))).toBe(true);
    expect([...engine.storage.keys()]).toEqual(["5R"]);
    load.abandon();
    expect(load.hideAnnotations(new Set())).toBe(false);
  });

  it("leaves the annotations known at opening out before page 1 is handed over to be drawn, or draws without them when they are late", async () => {
    vi.useFakeTimers();
    try {
      const cases: [string, (settle: (ids: ReadonlySet<string>) => void) => void, string[]][] = [
        ["known in time", (settle) => settle(new Set(["7R"])), ["7R"]],
        ["never known", () => {}, []],
      ];
      for (const [what, answer, hiddenAtFirstDraw] of cases) {
        const engine = fakeEngine([[612, 792]]);
        let settle!: (ids: ReadonlySet<string>) => void;
        const hiddenAtFirst = new Promise<ReadonlySet<string>>((resolve) => (settle = resolve));
        let storedAtFirstPage: string[] | undefined;
        const load = loadPdf(new Uint8Array(1), engine.open, () => (storedAtFirstPage = [...engine.storage.keys()]), 60_000, undefined, hiddenAtFirst);
        engine.arrive();
        await vi.advanceTimersByTimeAsync(10);
        expect(storedAtFirstPage, what).toBeUndefined();
        answer(settle);
        await vi.advanceTimersByTimeAsync(1000);
        await load.result;
        expect(storedAtFirstPage, what).toEqual(hiddenAtFirstDraw);
        // The same set again changes nothing, so the page is not drawn twice.
        expect(load.hideAnnotations(new Set(hiddenAtFirstDraw)), what).toBe(false);
      }
    } finally {
      vi.useRealTimers();
    }
  });
});
