import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PDFPageProxy } from "pdfjs-dist";
import { HeadStart } from "./headStart";

function fakePage() {
  const runs: { resolve: () => void; reject: (error: Error) => void; cancelled: boolean; canvas: HTMLCanvasElement }[] = [];
  const page = {
    getViewport: ({ scale }: { scale: number }) => ({ width: 612 * scale, height: 792 * scale, scale }),
    render: ({ canvas }: { canvas: HTMLCanvasElement }) => {
      let resolve!: () => void;
      let reject!: (error: Error) => void;
      const promise = new Promise<void>((res, rej) => {
        resolve = res;
        reject = rej;
      });
      const run = { resolve, reject, cancelled: false, canvas };
      runs.push(run);
      return {
        promise,
        cancel: () => {
          run.cancelled = true;
          reject(new Error("Rendering cancelled"));
        },
      };
    },
  };
  return { page: page as unknown as PDFPageProxy, runs };
}

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({} as CanvasRenderingContext2D);
  vi.stubGlobal("devicePixelRatio", 2);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("HeadStart", () => {
  it("draws the page at once at zoom × pixel ratio and hands the finished raster over once", async () => {
    const { page, runs } = fakePage();
    const head = new HeadStart(page, 1.25);
    expect(runs).toHaveLength(1);
    expect([runs[0]!.canvas.width, runs[0]!.canvas.height]).toEqual([1530, 1980]);
    const taken = head.take(page, 1.25);
    expect(head.take(page, 1.25)).toBeNull();
    runs[0]!.resolve();
    expect(await taken).toBe(runs[0]!.canvas);
    head.release();
    expect(runs[0]!.canvas.width).toBe(1530); // taken: the new owner frees it
  });

  it("ignores other pages, and is dropped when asked for at another zoom", () => {
    const { page, runs } = fakePage();
    const other = fakePage().page;
    const head = new HeadStart(page, 1.25);
    expect(head.take(other, 1.25)).toBeNull();
    expect(runs[0]!.cancelled).toBe(false);
    expect(head.take(page, 1.5)).toBeNull();
    expect(runs[0]!.cancelled).toBe(true);
    expect(runs[0]!.canvas.width).toBe(0);
    expect(head.take(page, 1.25)).toBeNull();
  });

  it("gives nothing for a failed drawing and frees its raster; release stops a drawing in flight", async () => {
    const failing = fakePage();
    const failed = new HeadStart(failing.page, 1);
    const taken = failed.take(failing.page, 1);
    failing.runs[0]!.reject(new Error("Bad XRef entry"));
    expect(await taken).toBeNull();
    expect(failing.runs[0]!.canvas.width).toBe(0);

    const running = fakePage();
    new HeadStart(running.page, 1).release();
    expect(running.runs[0]!.cancelled).toBe(true);
    expect(running.runs[0]!.canvas.width).toBe(0);
  });
});
