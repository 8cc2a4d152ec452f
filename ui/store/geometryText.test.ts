// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parseRect, parseRects, parseStroke, rectText, rectsText, strokeText } from "./geometryText";

describe("geometry text", () => {
  it.each([
    ["plain fractions", { x: 0.1, y: 0.2, width: 0.3, height: 0.05 }, '{"x":0.1,"y":0.2,"width":0.3,"height":0.05}'],
    ["sums keep every digit they need", { x: 0.1 + 0.2, y: 0, width: 1, height: 2 / 3 }, '{"x":0.30000000000000004,"y":0,"width":1,"height":0.6666666666666666}'],
    ["beyond the page edge", { x: -0.25, y: 1.5, width: 1e-7, height: 12 }, '{"x":-0.25,"y":1.5,"width":1e-7,"height":12}'],
    ["negative zero", { x: -0, y: 0, width: 0, height: 0 }, '{"x":-0,"y":0,"width":0,"height":0}'],
  ])("writes a rectangle with %s", (_, rect, text) => {
    expect(rectText(rect)).toBe(text);
    expect(Object.is(parseRect(text).x, rect.x)).toBe(true);
    expect(parseRect(text)).toEqual(rect);
  });

  it("writes fields in their fixed order whatever order the value has", () => {
    const shuffled = { height: 0.02, width: 0.3, y: 0.2, x: 0.1 };
    expect(rectsText([shuffled, shuffled])).toBe(
      '[{"x":0.1,"y":0.2,"width":0.3,"height":0.02},{"x":0.1,"y":0.2,"width":0.3,"height":0.02}]',
    );
    const stroke = { width: 0.0028, points: [{ y: 0.5, x: 0.5 }, { x: 0.52, y: 0.51 }] };
    expect(strokeText(stroke)).toBe('{"points":[{"x":0.5,"y":0.5},{"x":0.52,"y":0.51}],"width":0.0028}');
  });

  it("leaves out fields that are not geometry", () => {
    const rect = { x: 0.1, y: 0.2, width: 0.3, height: 0.4, label: "x" } as { x: number; y: number; width: number; height: number };
    expect(rectText(rect)).toBe('{"x":0.1,"y":0.2,"width":0.3,"height":0.4}');
  });

  it.each([NaN, Infinity, -Infinity])("refuses to write %s", (bad) => {
    expect(() => rectText({ x: bad, y: 0, width: 0, height: 0 })).toThrow(/cannot be stored/);
    expect(() => strokeText({ points: [{ x: 0, y: bad }, { x: 0, y: 0 }], width: 0.01 })).toThrow(/cannot be stored/);
  });

  it("reads any field order, spacing and extra fields", () => {
    expect(parseRects(' [ {"height":0.02, "width":0.3, "y":0.2, "x":0.1, "z":9} ] ')).toEqual([
      { x: 0.1, y: 0.2, width: 0.3, height: 0.02 },
    ]);
    expect(parseStroke('{"width":0.0028,"points":[{"y":0.5,"x":0.5},{"x":0.52,"y":0.51}]}')).toEqual({
      points: [{ x: 0.5, y: 0.5 }, { x: 0.52, y: 0.51 }],
      width: 0.0028,
    });
  });

  it.each([
    ["not JSON", () => parseRect("{x:0.1")],
    ["a rectangle without height", () => parseRect('{"x":0,"y":0,"width":1}')],
    ["a number given as text", () => parseRect('{"x":"0","y":0,"width":1,"height":1}')],
    ["rectangles that are not a list", () => parseRects('{"x":0,"y":0,"width":1,"height":1}')],
    ["a stroke without points", () => parseStroke('{"width":0.01}')],
    ["a stroke point without y", () => parseStroke('{"points":[{"x":1}],"width":0.01}')],
    ["null", () => parseRect("null")],
  ])("rejects %s", (_, read) => {
    expect(read).toThrow();
  });
});
