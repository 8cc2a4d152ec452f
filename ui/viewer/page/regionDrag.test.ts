import { describe, expect, it } from "vitest";
import { regionFromDrag } from "./regionDrag";

const drag = (x0: number, y0: number, x1: number, y1: number) => ({ start: { x: x0, y: y0 }, current: { x: x1, y: y1 } });

describe("regionFromDrag", () => {
  it.each([
    ["a drag down and right", drag(0.1, 0.2, 0.4, 0.25), { x: 0.1, y: 0.2, width: 0.30000000000000004, height: 0.04999999999999999 }],
    ["a drag up and left gives the same box", drag(0.4, 0.25, 0.1, 0.2), { x: 0.1, y: 0.2, width: 0.30000000000000004, height: 0.04999999999999999 }],
    ["beyond the right edge keeps x + width above 1", drag(0.8, 0.5, 1.3, 0.6), { x: 0.8, y: 0.5, width: 0.5, height: 0.09999999999999998 }],
    ["above the top edge keeps a negative y", drag(0.5, 0.1, 0.6, -0.2), { x: 0.5, y: -0.2, width: 0.09999999999999998, height: 0.30000000000000004 }],
    ["exactly 0.005 wide and taller", drag(0, 0, 0.005, 0.01), { x: 0, y: 0, width: 0.005, height: 0.01 }],
    ["a click", drag(0.3, 0.3, 0.3, 0.3), null],
    ["just under 0.005 wide", drag(0, 0, 0.0049, 0.5), null],
    ["just under 0.005 tall", drag(0, 0, 0.5, 0.0049), null],
  ])("%s", (_, input, expected) => {
    expect(regionFromDrag(input)).toEqual(expected);
  });
});
