import { describe, expect, it } from "vitest";
import { brushCursor, selectionColor } from "./markStyle";

describe("selectionColor", () => {
  it.each([
    ["#E8A547", 0.5, "rgba(232, 165, 71, 0.5)"],
    ["#ffeb3b", 0.92, "rgba(255, 235, 59, 0.92)"],
    ["#000000", 1, "rgba(0, 0, 0, 1)"],
    ["#7B9AA8", 0.25, "rgba(123, 154, 168, 0.25)"],
  ])("%s at %s → %s", (color, opacity, css) => {
    expect(selectionColor(color, opacity)).toBe(css);
  });
});

describe("brushCursor", () => {
  it("draws the pen in the mark colour with its hot spot and a crosshair fallback", () => {
    const cursor = brushCursor("#C97B7B");
    expect(cursor).toMatch(/^url\("data:image\/svg\+xml;utf8,<svg xmlns='http:\/\/www\.w3\.org\/2000\/svg' /);
    expect(cursor).toMatch(/"\) 2 22, crosshair$/);
    expect(cursor).toContain("fill='%23C97B7B' stroke='%232A261F' stroke-width='0.7' stroke-linejoin='round'");
    expect(cursor).toContain("<path d='M3 21 L5 15 L9 19 L3 21 Z' fill='%232A261F' fill-opacity='0.4'/>");
    expect(cursor).not.toContain("#");
  });

  it("keeps a stored colour text from ending the image early", () => {
    const cursor = brushCursor(`red'/><script>"`);
    expect(cursor.match(/"/g)).toHaveLength(2);
    expect(cursor).not.toContain("<script>");
  });
});
