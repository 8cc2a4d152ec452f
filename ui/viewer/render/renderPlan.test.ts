import { describe, expect, it } from "vitest";
import {
  maxRasterPixels,
  maxRasterSide,
  neighbourhood,
  planRender,
  rasterReduction,
  type PageRenderStatus,
  type RenderState,
} from "./renderPlan";

describe("neighbourhood", () => {
  it.each([
    ["the page after the visible ones when scrolling down", [3, 4], true, 10, [3, 4, 5]],
    ["the page before them when scrolling up", [4, 3], false, 10, [4, 3, 2]],
    ["nothing beyond the last page", [9, 10], true, 10, [9, 10]],
    ["nothing before the first page", [1], false, 10, [1]],
    ["nothing when nothing is visible", [], true, 10, []],
  ])("%s", (_, visible, down, count, expected) => {
    expect(neighbourhood(visible as number[], down as boolean, count as number)).toEqual(expected);
  });
});

const budget = { maxPages: 3, maxPixels: 1000 };

function pages(entries: [number, RenderState, boolean?, number?, number?][]): Map<number, PageRenderStatus> {
  return new Map(
    entries.map(([page, state, hasRaster = state === "finished", pixels = hasRaster ? 100 : 0, lastSeen = 0]) => [
      page,
      { state, hasRaster, pixels, lastSeen },
    ]),
  );
}

describe("planRender", () => {
  it.each([
    ["starts with the first visible page", [2, 3, 4], [[1, "initial"], [2, "initial"], [3, "initial"], [4, "initial"]], 2],
    ["then the next visible page that is not drawn", [2, 3, 4], [[2, "finished"], [3, "initial"], [4, "initial"]], 3],
    ["then the page ahead in the scroll direction", [2, 3, 4], [[2, "finished"], [3, "finished"], [4, "initial"]], 4],
    ["nothing while a nearby page is drawing", [2, 3], [[2, "running"], [3, "initial"]], null],
    ["nothing when every nearby page is drawn or failed", [2, 3], [[2, "finished"], [3, "finished"], [5, "initial"]], null],
    ["redraws a page whose raster is outdated", [2], [[2, "initial", true]], 2],
  ] as const)("%s", (_, near, entries, start) => {
    expect(planRender([...near], pages(entries as never), budget).start).toBe(start);
  });

  it("cancels renders of pages that left the neighbourhood and starts the most urgent one instead", () => {
    const plan = planRender([7, 8], pages([[3, "running", true], [7, "initial"], [8, "initial"]]), budget);
    expect(plan.cancel).toEqual([3]);
    expect(plan.release).toEqual([3]);
    expect(plan.start).toBe(7);
  });

  it("drops outdated rasters away from the viewport at once, and keeps those near it", () => {
    const plan = planRender([2], pages([[1, "initial", true], [2, "initial", true], [9, "finished"]]), budget);
    expect(plan.release).toEqual([1]);
    expect(plan.start).toBe(2);
  });

  it("drops the least recently seen rasters beyond the page budget, never the nearby ones", () => {
    const plan = planRender(
      [10, 11],
      pages([
        [1, "finished", true, 100, 1],
        [2, "finished", true, 100, 4],
        [3, "finished", true, 100, 2],
        [10, "finished", true, 100, 9],
        [11, "finished", true, 100, 9],
      ]),
      budget,
    );
    expect(plan.release).toEqual([1, 3]);
  });

  it("drops rasters beyond the pixel budget, but keeps the visible ones even when they alone exceed it", () => {
    const plan = planRender(
      [5],
      pages([
        [4, "finished", true, 300, 2],
        [5, "finished", true, 900, 3],
      ]),
      budget,
    );
    expect(plan.release).toEqual([4]);
  });
});

describe("rasterReduction", () => {
  it.each([
    ["a letter page at 125% on a 2× screen is drawn in full", 1530, 1980, 1],
    ["an empty page is left alone", 0, 0, 1],
    ["a page of 14,400 pt at 125% is reduced to the pixel limit", 18000, 18000, Math.sqrt(maxRasterPixels) / 18000],
    ["a long strip is reduced to the side limit", 40000, 100, maxRasterSide / 40000],
  ])("%s", (_, width, height, expected) => {
    const k = rasterReduction(width, height);
    expect(k).toBeCloseTo(expected, 12);
    if (k < 1) {
      expect(Math.floor(width * k) * Math.floor(height * k)).toBeLessThanOrEqual(maxRasterPixels);
      expect(Math.floor(Math.max(width, height) * k)).toBeLessThanOrEqual(maxRasterSide);
    }
  });
});
