// Image zoom steps in quarters between 25% and 400%.
import { describe, expect, it } from "vitest";
import { zoomImageIn, zoomImageOut } from "./imageZoom";

describe("image zoom", () => {
  it.each([
    ["out from 100%", zoomImageOut, 1, 0.75],
    ["out stops at 25%", zoomImageOut, 0.25, 0.25],
    ["in from 25%", zoomImageIn, 0.25, 0.5],
    ["in stops at 400%", zoomImageIn, 4, 4],
    ["in from 375%", zoomImageIn, 3.75, 4],
  ])("%s", (_, step, from, to) => {
    expect(step(from)).toBe(to);
  });

  it("stays on exact quarters through many steps", () => {
    let zoom = 1;
    for (let i = 0; i < 20; i++) zoom = zoomImageIn(zoom);
    for (let i = 0; i < 7; i++) zoom = zoomImageOut(zoom);
    expect(zoom).toBe(2.25);
  });
});
