// The bounds of a stroke's points, including strokes dragged past the page edge.
import { describe, expect, it } from "vitest";
import { strokeBounds } from "./strokeBounds";

const p = (x: number, y: number) => ({ x, y });

describe("strokeBounds", () => {
  it.each([
    ["no points", [], { x: 0, y: 0, width: 0, height: 0 }],
    ["one point", [p(0.3, 0.4)], { x: 0.3, y: 0.4, width: 0, height: 0 }],
    ["points in any order", [p(0.5, 0.2), p(0.25, 0.75), p(0.75, 0.5)], { x: 0.25, y: 0.2, width: 0.5, height: 0.55 }],
    ["points beyond the edges", [p(-0.25, 0.5), p(1.5, -0.5)], { x: -0.25, y: -0.5, width: 1.75, height: 1 }],
  ])("%s", (_, points, expected) => {
    expect(strokeBounds(points)).toEqual(expected);
  });
});
