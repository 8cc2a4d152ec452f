// Repainting a page's marks where they changed: the canvas ends as a whole redrawing would leave it, and only the changed marks' pixels are touched.
import { describe, expect, it } from "vitest";
import type { Annotation } from "../../../store/annotation";
import { drawMarks } from "./drawMarks";
import { markShapes } from "./markShapes";
import { MarksPainter, type MarkScene } from "./marksPainter";
import { MarkPaintRecorder, type PaintedRect } from "./testing/markPaintRecorder";

const base = { filePath: "/a.pdf", page: 1, note: "", createdAt: "", updatedAt: "" };
const highlight = (id: string, y: number): Annotation => ({
  ...base,
  id,
  type: "highlight",
  color: "#E8A547",
  opacity: 0.4,
  rects: [
    { x: 0.1, y, width: 0.5, height: 0.02 },
    { x: 0.1, y: y + 0.025, width: 0.3, height: 0.02 },
  ],
});
const region = (id: string, x: number, y: number): Annotation => ({ ...base, id, type: "region", color: "#8B9A4F", opacity: 1, region: { x, y, width: 0.2, height: 0.1 } });

const many = Array.from({ length: 40 }, (_, i) => highlight(`h${i}`, 0.02 * i));
const far = region("far", 0.7, 0.85);
const scene: MarkScene = { width: 600, height: 800, deviceRatio: 2, hoveredId: null, activeId: null, erasingId: null, accent: "#8b4a2a" };

function layer() {
  // Sizing a canvas clears it.
  const size = { width: 0, height: 0 };
  const canvas = {
    get width() {
      return size.width;
    },
    set width(width) {
      size.width = width;
      recorder.painted = [];
    },
    get height() {
      return size.height;
    },
    set height(height) {
      size.height = height;
      recorder.painted = [];
    },
    getContext: () => recorder.as2d(),
  };
  const recorder = new MarkPaintRecorder(canvas);
  const painter = new MarksPainter();
  return {
    recorder,
    paint: (marks: Annotation[], changes: Partial<MarkScene> = {}) =>
      painter.paint(canvas as unknown as HTMLCanvasElement, markShapes(marks), { ...scene, ...changes }),
  };
}

/** What a whole redrawing of `marks` leaves on the canvas, in an order that does not depend on how it was reached. */
function wholly(marks: Annotation[], changes: Partial<MarkScene> = {}) {
  const full = layer();
  full.paint(marks, changes);
  return canonical(full.recorder.painted);
}

// Each rectangle on the canvas with the paint that matters for it (a fill has no line).
const canonical = (painted: PaintedRect[]) =>
  painted.map(({ op, rect, color, alpha, lineWidth, dashed }) => JSON.stringify(op === "fill" ? [op, rect, color, alpha] : [op, rect, color, alpha, lineWidth, dashed])).sort();

describe("repainting only the marks that changed", () => {
  it.each<[string, Annotation[], Partial<MarkScene>]>([
    ["a region added over highlights", [...many.slice(0, 20), region("new", 0.05, 0.1), ...many.slice(20), far], {}],
    ["a highlight removed", [...many.slice(0, 7), ...many.slice(8), far], {}],
    ["a mark hovered", [...many, far], { hoveredId: "h3" }],
    ["the active mark changed to a region", [...many, far], { activeId: "far" }],
    ["a mark about to be erased", [...many, far], { erasingId: "h10", hoveredId: "h10" }],
  ])("%s: the canvas holds what a whole redrawing gives, and the far mark is not drawn again", (_, next, changes) => {
    const { recorder, paint } = layer();
    paint([...many, far], { activeId: "h5" });
    const farDrawn = recorder.painted.find((rect) => rect.color === "#8B9A4F");
    paint(next, { activeId: "h5", ...changes });
    expect(canonical(recorder.painted)).toEqual(wholly(next, { activeId: "h5", ...changes }));
    if (!changes.activeId) expect(recorder.painted.find((rect) => rect.color === "#8B9A4F")).toBe(farDrawn);
    // Only around the change: never the whole canvas again.
    expect(recorder.cleared.slice(1).every(([, , w, h]) => w * h < 0.1 * 1200 * 1600)).toBe(true);
  });

  it("a new list holding the same marks paints nothing", () => {
    const { recorder, paint } = layer();
    paint([...many, far]);
    const clears = recorder.clears;
    paint([...many, far].slice());
    expect(recorder.clears).toBe(clears);
  });

  it.each<[string, Partial<MarkScene>]>([
    ["a new zoom", { width: 750, height: 1000 }],
    ["a new screen density", { deviceRatio: 1 }],
    ["a new accent colour", { accent: "#d08a5c" }],
  ])("%s redraws the whole canvas", (_, changes) => {
    const { recorder, paint } = layer();
    paint([...many, far]);
    paint([...many, far], changes);
    expect(recorder.cleared.at(-1)).toEqual([0, 0, recorder.canvas.width, recorder.canvas.height]);
    expect(canonical(recorder.painted)).toEqual(wholly([...many, far], changes));
  });

  it("holds no pixels without marks, and draws them all when marks come back", () => {
    const { recorder, paint } = layer();
    paint([far]);
    paint([]);
    expect([recorder.canvas.width, recorder.canvas.height]).toEqual([0, 0]);
    paint([...many, far]);
    expect(canonical(recorder.painted)).toEqual(wholly([...many, far]));
  });

  it("draws the same rectangles as drawing every mark at once", () => {
    const recorder = new MarkPaintRecorder({ width: 1200, height: 1600 });
    drawMarks(recorder.as2d(), markShapes([...many, far]), { ...scene, ratio: 2 });
    expect(canonical(recorder.painted)).toEqual(wholly([...many, far]));
  });
});
