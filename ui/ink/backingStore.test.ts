// Backing-store sizes at the device pixel ratio, and the device rectangle a live stroke can touch.
import { describe, expect, it } from "vitest";
import { backingStore, inkPixelRect, maxBackingPixels, unionRect } from "./backingStore";

describe("backingStore", () => {
  it.each([
    ["ratio 1", 765, 990, 1, { ratio: 1, width: 765, height: 990 }],
    ["ratio 2 doubles both sides", 765, 990, 2, { ratio: 2, width: 1530, height: 1980 }],
    ["halves round up", 100.5, 200.25, 1, { ratio: 1, width: 101, height: 200 }],
    ["fractional ratios round to the nearest pixel", 333, 10, 1.5, { ratio: 1.5, width: 500, height: 15 }],
    ["no reported ratio counts as 1", 50, 40, 0, { ratio: 1, width: 50, height: 40 }],
    ["an empty box before an image has loaded", 0, 0, 2, { ratio: 2, width: 0, height: 0 }],
  ])("%s", (_, width, height, ratio, expected) => {
    expect(backingStore(width, height, ratio)).toEqual(expected);
  });

  it("lowers the density of a surface larger than the limit instead of exceeding it", () => {
    const store = backingStore(20000, 20000, 2);
    expect(store.width * store.height).toBeLessThanOrEqual(maxBackingPixels * 1.001);
    expect(store.width).toBe(store.height);
    expect(store.ratio).toBeCloseTo(8192 / 20000, 12);
  });
});

describe("inkPixelRect", () => {
  const page = { width: 200, height: 100 };
  const store = { ratio: 2, width: 400, height: 200 };
  const p = (x: number, y: number) => ({ x, y });

  it.each([
    ["reaches half the line width and two pixels beyond the points", [p(0.25, 0.5), p(0.5, 0.5)], 4, { x: 92, y: 92, width: 116, height: 16 }],
    ["clipped to the surface", [p(-0.5, -0.5), p(0.1, 0.1)], 2, { x: 0, y: 0, width: 46, height: 26 }],
    ["nothing on the surface", [p(1.5, 0.5), p(2, 0.5)], 2, null],
    ["no points", [], 2, null],
  ])("%s", (_, points, lineWidth, expected) => {
    expect(inkPixelRect(points, lineWidth, page, store)).toEqual(expected);
  });
});

describe("unionRect", () => {
  it.each([
    ["both absent", null, null, null],
    ["one absent", null, { x: 1, y: 2, width: 3, height: 4 }, { x: 1, y: 2, width: 3, height: 4 }],
    ["two apart", { x: 0, y: 0, width: 2, height: 2 }, { x: 5, y: 1, width: 1, height: 4 }, { x: 0, y: 0, width: 6, height: 5 }],
  ])("%s", (_, a, b, expected) => {
    expect(unionRect(a, b)).toEqual(expected);
  });
});
