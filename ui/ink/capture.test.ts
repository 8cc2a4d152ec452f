// Pointer positions as page fractions, and when a captured point list becomes a stroke.
import { describe, expect, it } from "vitest";
import { finishedStroke, pointIn } from "./capture";

describe("pointIn", () => {
  const box = { left: 10, top: 20, width: 200, height: 100 };
  it.each([
    ["the top-left corner", box, 10, 20, { x: 0, y: 0 }],
    ["inside", box, 60, 95, { x: 0.25, y: 0.75 }],
    ["beyond the edges, not clamped", box, 260, 0, { x: 1.25, y: -0.2 }],
    ["a box without area measures nothing", { left: 0, top: 0, width: 0, height: 0 }, 5, 5, null],
  ])("%s", (_, frame, clientX, clientY, expected) => {
    expect(pointIn(frame, clientX, clientY)).toEqual(expected);
  });
});

describe("finishedStroke", () => {
  const a = { x: 0.1, y: 0.1 };
  const b = { x: 0.2, y: 0.3 };
  it.each([
    ["no points", [], null],
    ["a click without movement", [a], null],
    ["two points make a straight stroke", [a, b], { points: [a, b], width: 0.0028 }],
  ])("%s", (_, points, expected) => {
    expect(finishedStroke(points, 0.0028)).toEqual(expected);
  });
});
