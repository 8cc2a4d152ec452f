// Hit boxes: a stroke's bounds grown by its width on both axes and kept within the page.
import { describe, expect, it } from "vitest";
import { percentPlacement, strokeHitBox } from "./hitBox";

const stroke = (width: number, ...points: [number, number][]) => ({ width, points: points.map(([x, y]) => ({ x, y })) });

describe("strokeHitBox", () => {
  it.each([
    ["grown by the width on every side", stroke(0.125, [0.25, 0.25], [0.5, 0.375]), { x: 0.125, y: 0.125, width: 0.5, height: 0.375 }],
    ["a single point becomes a square of twice the width", stroke(0.25, [0.5, 0.5]), { x: 0.25, y: 0.25, width: 0.5, height: 0.5 }],
    ["clipped at the top-left corner", stroke(0.125, [0, 0.0625], [0.25, 0.25]), { x: 0, y: 0, width: 0.375, height: 0.375 }],
    ["points past the right and bottom edges are clipped to 1", stroke(0.125, [0.75, 0.75], [1.5, 1.25]), { x: 0.625, y: 0.625, width: 0.375, height: 0.375 }],
    ["a stroke wholly off the page has an empty box", stroke(0.125, [1.5, 0.5], [1.75, 0.5]), { x: 1.375, y: 0.375, width: 0, height: 0.25 }],
    ["no points: a box of the width at the origin", stroke(0.25), { x: 0, y: 0, width: 0.25, height: 0.25 }],
  ])("%s", (_, input, expected) => {
    expect(strokeHitBox(input)).toEqual(expected);
  });
});

describe("percentPlacement", () => {
  it("places page fractions as percentages of the layer", () => {
    expect(percentPlacement({ x: 0.125, y: 0.5, width: 0.25, height: 0.0625 })).toEqual({
      left: "12.5%",
      top: "50%",
      width: "25%",
      height: "6.25%",
    });
  });
});
