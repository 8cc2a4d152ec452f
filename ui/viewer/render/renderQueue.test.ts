import { describe, expect, it, vi } from "vitest";
import { drawingsBetweenCleanups, RenderQueue, type RenderTarget } from "./renderQueue";
import type { RenderState } from "./renderPlan";

/** A page whose renders finish only when the test says so. */
class FakePage implements RenderTarget {
  state: RenderState = "initial";
  hasRaster = false;
  pixels = 0;
  private finish: (() => void) | null = null;

  constructor(
    readonly page: number,
    readonly log: string[],
  ) {}

  render(): Promise<void> {
    this.log.push(`render ${this.page}`);
    this.state = "running";
    this.hasRaster = true;
    this.pixels = 100;
    return new Promise((resolve) => {
      this.finish = () => {
        this.state = "finished";
        resolve();
      };
    });
  }
  complete(): void {
    this.finish?.();
  }
  cancel(): void {
    if (this.state === "running") this.log.push(`cancel ${this.page}`);
    this.state = "initial";
    this.finish = null;
  }
  release(): void {
    this.log.push(`release ${this.page}`);
    this.hasRaster = false;
    this.pixels = 0;
    this.state = "initial";
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setup(count: number, budget = { maxPages: 4, maxPixels: 10_000 }) {
  const log: string[] = [];
  const queue = new RenderQueue(budget);
  const pages = Array.from({ length: count }, (_, i) => new FakePage(i + 1, log));
  pages.forEach((page) => queue.register(page.page, page));
  const live = new Map<number, boolean>();
  pages.forEach((page) => queue.watchLive(page.page, (isLive) => live.set(page.page, isLive)));
  return { log, queue, pages, live };
}

async function finishRunning(pages: FakePage[]) {
  for (const page of pages) if (page.state === "running") page.complete();
  await settle();
}

describe("RenderQueue", () => {
  it("draws nothing until it knows the viewport, then the visible pages one at a time and the next page down", async () => {
    const { log, queue, pages, live } = setup(20);
    await settle();
    expect(log).toEqual([]);
    expect([...live.values()].some(Boolean)).toBe(false);

    queue.setViewport([3, 2], true, 20);
    await settle();
    expect(log).toEqual(["render 3"]);
    for (let i = 0; i < 3; i++) await finishRunning(pages);
    expect(log).toEqual(["render 3", "render 2", "render 4"]);
    expect(pages.map((p) => live.get(p.page))).toEqual(pages.map((p) => [2, 3, 4].includes(p.page)));
  });

  it("cancels a render whose page scrolled away and draws the new visible page first", async () => {
    const { log, queue, pages, live } = setup(20);
    queue.setViewport([1], true, 20);
    await settle();
    queue.setViewport([12], true, 20);
    await settle();
    expect(log).toEqual(["render 1", "cancel 1", "release 1", "render 12"]);
    await finishRunning(pages);
    expect(log.at(-1)).toBe("render 13");
    expect([live.get(1), live.get(12), live.get(13)]).toEqual([false, true, true]);
  });

  it("keeps a bounded set of rasters, dropping those seen longest ago", async () => {
    const { log, queue, pages, live } = setup(20);
    for (const visible of [1, 3, 5, 7, 9]) {
      queue.setViewport([visible], true, 20);
      await settle();
      await finishRunning(pages);
      await finishRunning(pages);
    }
    const kept = pages.filter((p) => p.hasRaster).map((p) => p.page);
    expect(kept.length).toBeLessThanOrEqual(4);
    expect(kept).toEqual(expect.arrayContaining([9, 10]));
    expect(log).toContain("release 1");
    // Pages holding a raster stay live after they leave the viewport's neighbourhood.
    expect(pages.filter((p) => live.get(p.page)).map((p) => p.page)).toEqual(kept);
  });

  it("while suspended stops drawing but keeps what is on screen, and draws again when resumed", async () => {
    const { log, queue, pages } = setup(5);
    queue.setViewport([1], true, 5);
    await settle();
    await finishRunning(pages);
    expect(pages[1].state).toBe("running");
    queue.setSuspended(true);
    pages[0].state = "initial"; // outdated by a new zoom
    queue.requestUpdate();
    await settle();
    expect(log).toEqual(["render 1", "render 2", "cancel 2"]);
    expect(pages[0].hasRaster).toBe(true);
    queue.setSuspended(false);
    await settle();
    expect(log.at(-1)).toBe("render 1");
  });

  it("forgets an unregistered page and cancels its render", async () => {
    const { log, queue, pages } = setup(3);
    queue.setViewport([2], true, 3);
    await settle();
    queue.unregister(2, pages[1]);
    await settle();
    expect(log.slice(0, 2)).toEqual(["render 2", "cancel 2"]);
    expect(log.at(-1)).toBe("render 3");
  });

  it("empties the engine's caches once nothing is drawing, every so many drawings", async () => {
    const count = drawingsBetweenCleanups + 2;
    const { queue, pages } = setup(count, { maxPages: 2, maxPixels: 10_000 });
    const cleanup = vi.fn(async () => {});
    queue.setCleanup(cleanup);
    // One page after another comes into view and is drawn.
    for (let page = 1; page < drawingsBetweenCleanups; page++) {
      queue.setViewport([page], true, count);
      await settle();
      pages[page - 1]!.complete();
      await settle();
    }
    expect(cleanup).not.toHaveBeenCalled();

    // The last drawing before the count is reached leaves the next page drawing: no cleanup under it.
    queue.setViewport([drawingsBetweenCleanups], true, count);
    await settle();
    pages[drawingsBetweenCleanups - 1]!.complete();
    await settle();
    expect(pages[drawingsBetweenCleanups]!.state).toBe("running");
    expect(cleanup).not.toHaveBeenCalled();
    await finishRunning(pages);
    expect(cleanup).toHaveBeenCalledTimes(1);

    queue.requestUpdate();
    await settle();
    expect(cleanup).toHaveBeenCalledTimes(1);
  });
});
