import { describe, expect, it } from "vitest";
import { newDrawMark, newHighlightMark, newRegionMark } from "./newMark";

const origin = { filePath: "/home/ada/paper.pdf", page: 3 };
const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const iso = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

describe("new marks", () => {
  it.each([
    [
      "a region, opaque whatever the opacity",
      newRegionMark(origin, { x: 0.8, y: 0.1, width: 0.4, height: 0.2 }, "#8B9A4F"),
      { type: "region", color: "#8B9A4F", opacity: 1, region: { x: 0.8, y: 0.1, width: 0.4, height: 0.2 } },
    ],
    [
      "a drawing in the colour handed back with the stroke",
      newDrawMark(origin, { points: [{ x: 0.1, y: 0.1 }, { x: 0.2, y: 0.2 }], width: 0.0028 }, "#C97B7B", 0.7),
      { type: "draw", color: "#C97B7B", opacity: 0.7, stroke: { points: [{ x: 0.1, y: 0.1 }, { x: 0.2, y: 0.2 }], width: 0.0028 } },
    ],
    [
      "a highlight with its lines and text",
      newHighlightMark(origin, { rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }], selectedText: "word," }, "#E8A547", 0.5),
      { type: "highlight", color: "#E8A547", opacity: 0.5, rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }], selectedText: "word," },
    ],
  ])("%s", (_, mark, expected) => {
    expect(mark).toEqual({ ...expected, id: mark.id, filePath: origin.filePath, page: 3, note: "", createdAt: mark.createdAt, updatedAt: mark.createdAt });
    expect(mark.id).toMatch(uuid);
    expect(mark.createdAt).toMatch(iso);
    expect(Object.keys(mark)).toHaveLength(Object.keys(expected).length + 6);
  });

  it("gives every mark its own id", () => {
    const region = { x: 0, y: 0, width: 0.1, height: 0.1 };
    expect(newRegionMark(origin, region, "#E8A547").id).not.toBe(newRegionMark(origin, region, "#E8A547").id);
  });
});
