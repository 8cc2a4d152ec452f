import { describe, expect, it } from "vitest";
import type { NormRect } from "../../store/annotation";
import { mergeLineRects } from "./mergeLineRects";

const r = (x: number, y: number, width: number, height: number): NormRect => ({ x, y, width, height });

describe("mergeLineRects", () => {
  it.each<[string, NormRect[], NormRect[]]>([
    ["no rectangles", [], []],
    ["one rectangle is returned as it is", [r(0.1, 0.2, 0.3, 0.02)], [r(0.1, 0.2, 0.3, 0.02)]],
    // Heights 10 and 14, centres 4.9 apart: 4.9 < 0.5 × 10.
    ["centres 4.9 apart join one line", [r(0, 0, 20, 10), r(30, 2.9, 20, 14)], [r(0, 0, 50, 16.9)]],
    // 5 is not less than 0.5 × 10: the comparison is strict.
    ["centres 5 apart make two lines", [r(0, 0, 20, 10), r(30, 3, 20, 14)], [r(0, 0, 20, 10), r(30, 3, 20, 14)]],
    // Bottoms level: tops 2 apart, centres 1 apart.
    ["runs with level bottoms share a line", [r(0, 10, 40, 12), r(45, 12, 30, 10)], [r(0, 10, 75, 12)]],
    [
      "three lines in any input order",
      [r(5, 40, 10, 10), r(5, 0, 10, 10), r(20, 20, 10, 10), r(5, 20, 10, 10)],
      [r(5, 0, 10, 10), r(5, 20, 25, 10), r(5, 40, 10, 10)],
    ],
    [
      "each rectangle is compared with the one added last, not the line's first",
      // A staircase: each step is within half a height of the previous one but
      // the last is far below the first.
      [r(0, 0, 10, 10), r(10, 4, 10, 10), r(20, 8, 10, 10), r(30, 12, 10, 10)],
      [r(0, 0, 40, 22)],
    ],
  ])("%s", (_, input, expected) => {
    const merged = mergeLineRects(input);
    expect(merged).toHaveLength(expected.length);
    merged.forEach((rect, i) => {
      for (const key of ["x", "y", "width", "height"] as const) expect(rect[key]).toBeCloseTo(expected[i][key], 9);
    });
  });

  it("leaves its input unchanged", () => {
    const input = [r(0, 20, 10, 10), r(0, 0, 10, 10)];
    const copy = structuredClone(input);
    mergeLineRects(input);
    expect(input).toEqual(copy);
  });
});
