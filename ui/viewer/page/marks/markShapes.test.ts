// Shapes in drawing order, the mark under a point, and the tooltip of each kind.
import { describe, expect, it } from "vitest";
import type { Annotation } from "../../../store/annotation";
import { markAt, markShapes, markTooltip, strokeTargets } from "./markShapes";

const mark = (fields: Partial<Annotation> & Pick<Annotation, "id" | "type">): Annotation => ({
  filePath: "/a.pdf",
  page: 1,
  color: "#8B9A4F",
  note: "",
  opacity: 0.5,
  createdAt: "2026-01-02T03:04:05.006Z",
  updatedAt: "2026-01-02T03:04:05.006Z",
  ...fields,
});

const twoLines = mark({
  id: "h",
  type: "highlight",
  rects: [
    { x: 0.1, y: 0.1, width: 0.5, height: 0.05 },
    { x: 0.1, y: 0.2, width: 0.3, height: 0.05 },
  ],
});
const region = mark({ id: "r", type: "region", region: { x: 0.2, y: 0.05, width: 0.2, height: 0.3 } });
const later = mark({ id: "r2", type: "region", region: { x: 0.3, y: 0.1, width: 0.2, height: 0.1 } });
const noRects = mark({ id: "empty", type: "highlight" });
const stroke = mark({ id: "s", type: "draw", stroke: { points: [{ x: 0, y: 0 }], width: 0.01 } });

describe("mark shapes", () => {
  const shapes = markShapes([region, twoLines, noRects, stroke, later]);

  it("puts highlight rectangles under regions, each kind in list order, and leaves out what has no geometry", () => {
    expect(shapes.map((shape) => `${shape.kind}:${shape.mark.id}`)).toEqual(["highlight:h", "highlight:h", "region:r", "region:r2"]);
  });

  it.each([
    { case: "a region over a highlight takes the point", x: 0.25, y: 0.12, id: "r" },
    { case: "the later of two regions is on top", x: 0.35, y: 0.15, id: "r2" },
    { case: "the second line of a highlight", x: 0.11, y: 0.22, id: "h" },
    { case: "between two lines of a highlight, outside the regions", x: 0.15, y: 0.17, id: null },
    { case: "a region answers inside its box, not only on its border", x: 0.25, y: 0.3, id: "r" },
    { case: "on the edge of a rectangle", x: 0.6, y: 0.1, id: "h" },
    { case: "beside everything", x: 0.9, y: 0.9, id: null },
  ])("$case", ({ x, y, id }) => {
    expect(markAt(shapes, { x, y })?.id ?? null).toBe(id);
  });

  it.each([
    { mark: mark({ id: "1", type: "highlight", note: "why", selectedText: "words" }), tip: "why" },
    { mark: mark({ id: "2", type: "highlight", selectedText: "words" }), tip: "words" },
    { mark: mark({ id: "3", type: "highlight" }), tip: "Highlight" },
    { mark: mark({ id: "4", type: "region", note: "a table" }), tip: "a table" },
    { mark: mark({ id: "5", type: "region", selectedText: "not shown" }), tip: "Region" },
    { mark: mark({ id: "6", type: "draw", note: "loop" }), tip: "loop" },
    { mark: mark({ id: "7", type: "draw" }), tip: "Paint mark" },
  ])("tooltip $tip", ({ mark: shown, tip }) => {
    expect(markTooltip(shown)).toBe(tip);
  });
});

describe("stroke targets", () => {
  const older = mark({ id: "old", type: "draw", stroke: { points: [{ x: 0.2, y: 0.2 }, { x: 0.4, y: 0.3 }], width: 0.02 } });
  const newer = mark({ id: "new", type: "draw", stroke: { points: [{ x: 0.3, y: 0.25 }, { x: 0.5, y: 0.25 }], width: 0.02 } });
  const offPage = mark({ id: "off", type: "draw", stroke: { points: [{ x: 1.2, y: 0.2 }, { x: 1.4, y: 0.3 }], width: 0.02 } });
  const targets = strokeTargets([older, region, newer, offPage]);

  it.each([
    { case: "the box reaches the stroke's width beyond its points", x: 0.185, y: 0.19, id: "old" },
    { case: "where two boxes overlap the newer stroke answers", x: 0.35, y: 0.25, id: "new" },
    { case: "the whole box answers, not only the ink", x: 0.22, y: 0.31, id: "old" },
    { case: "a stroke wholly off the page answers nowhere, not even on the page's edge", x: 1, y: 0.25, id: null },
  ])("$case", ({ x, y, id }) => {
    expect(markAt(targets, { x, y })?.id ?? null).toBe(id);
  });
});
