// The smoothed stroke path: straight from the first point, quadratic curves through midpoints, straight into the last.
import { describe, expect, it } from "vitest";
import { strokePath, type PathStep } from "./strokePath";

const p = (x: number, y: number) => ({ x, y });

describe("strokePath", () => {
  it.each<[string, { x: number; y: number }[], PathStep[]]>([
    ["no points draw nothing", [], []],
    ["one point is a zero-length line onto itself", [p(0.5, 0.5)], [
      { op: "move", x: 100, y: 50 },
      { op: "line", x: 100, y: 50 },
    ]],
    ["two points are one straight segment", [p(0, 0), p(1, 1)], [
      { op: "move", x: 0, y: 0 },
      { op: "line", x: 200, y: 100 },
    ]],
    ["three points: one curve to the midpoint of the last two, then a line", [p(0, 0), p(0.5, 0), p(0.5, 1)], [
      { op: "move", x: 0, y: 0 },
      { op: "quad", cx: 100, cy: 0, x: 100, y: 50 },
      { op: "line", x: 100, y: 100 },
    ]],
    ["four points: interior points steer, midpoints are passed through", [p(0, 0), p(0.25, 0), p(0.5, 0.5), p(1, 0.5)], [
      { op: "move", x: 0, y: 0 },
      { op: "quad", cx: 50, cy: 0, x: 75, y: 25 },
      { op: "quad", cx: 100, cy: 50, x: 150, y: 50 },
      { op: "line", x: 200, y: 50 },
    ]],
    ["points off the page stay off the page", [p(-0.5, 0), p(1.5, 2)], [
      { op: "move", x: -100, y: 0 },
      { op: "line", x: 300, y: 200 },
    ]],
  ])("%s", (_, points, expected) => {
    expect(strokePath(points, 200, 100)).toEqual(expected);
  });

  it("never yields a number that is not finite", () => {
    const fixtures = [
      [],
      [p(0, 0)],
      [p(0, 0), p(0, 0)],
      [p(0.1, 0.9), p(0.1, 0.9), p(0.1, 0.9)],
      [p(-3, 4), p(1e-9, -1e-9), p(0.5, 0.5), p(12, -7)],
      Array.from({ length: 200 }, (_, i) => p(Math.sin(i) * 0.5 + 0.5, i / 199)),
    ];
    for (const points of fixtures) {
      for (const [width, height] of [[0, 0], [1, 1], [612, 792], [20000, 20000]] as const) {
        for (const step of strokePath(points, width, height)) {
          for (const value of Object.values(step)) {
            if (typeof value === "number") expect(Number.isFinite(value)).toBe(true);
          }
        }
      }
    }
  });
});
