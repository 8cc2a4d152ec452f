import { describe, expect, it } from "vitest";
import { defaultZoom, zoomIn, zoomOut, zoomPercent } from "./zoom";

describe("zoom steps", () => {
  it("reaches every quarter from 50% to 400% exactly, and stops at both ends", () => {
    const up: number[] = [];
    for (let z = 0.5; up.length < 16; z = zoomIn(z)) up.push(z);
    expect(up).toEqual([0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4, 4]);
    const down: number[] = [];
    for (let z = 4; down.length < 16; z = zoomOut(z)) down.push(z);
    expect(down).toEqual([4, 3.75, 3.5, 3.25, 3, 2.75, 2.5, 2.25, 2, 1.75, 1.5, 1.25, 1, 0.75, 0.5, 0.5]);
  });

  it.each([
    [defaultZoom, "+", 1.5, 150],
    [defaultZoom, "−", 1, 100],
    [0.5, "−", 0.5, 50],
    [4, "+", 4, 400],
    // Rounding to two decimals comes before the bound.
    [0.74, "−", 0.5, 50],
    [3.76, "+", 4, 400],
    [0.1 + 0.2 + 0.45, "+", 1, 100],
  ])("from %s, %s gives %s (%s%)", (from, control, to, percent) => {
    const next = control === "+" ? zoomIn(from) : zoomOut(from);
    expect(next).toBe(to);
    expect(zoomPercent(next)).toBe(percent);
  });
});
