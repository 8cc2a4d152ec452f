// What one drawing of a page's marks paints: fills at the mark's opacity, borders inside regions, emphasis outlines.
import { describe, expect, it } from "vitest";
import type { Annotation } from "../../../store/annotation";
import { drawMarks, type MarkPaint } from "./drawMarks";
import { markShapes } from "./markShapes";
import { MarkPaintRecorder } from "./testing/markPaintRecorder";

const base = { filePath: "/a.pdf", page: 1, note: "", createdAt: "", updatedAt: "" };
const highlight: Annotation = { ...base, id: "h", type: "highlight", color: "#E8A547", opacity: 0.4, rects: [{ x: 0.1, y: 0.5, width: 0.5, height: 0.1 }] };
const region: Annotation = { ...base, id: "r", type: "region", color: "#8B9A4F", opacity: 0.3, region: { x: 0.5, y: 0, width: 0.25, height: 0.5 } };

function paint(overrides: Partial<MarkPaint> = {}) {
  const context = new MarkPaintRecorder({ width: 400, height: 200 });
  drawMarks(context.as2d(), markShapes([highlight, region]), {
    width: 200,
    height: 100,
    ratio: 2,
    hoveredId: null,
    activeId: null,
    erasingId: null,
    accent: "#8b4a2a",
    ...overrides,
  });
  return context;
}

describe("drawing a page's marks", () => {
  it("clears, scales to device pixels, fills highlights at their opacity and borders regions opaque inside their box", () => {
    const context = paint();
    expect(context.clears).toBe(1);
    expect(context.transforms.at(-1)).toEqual([2, 0, 0, 2, 0, 0]);
    expect(context.painted.map(({ device, ...rect }) => rect)).toEqual([
      { op: "fill", rect: [20, 50, 100, 10], color: "#E8A547", alpha: 0.4, lineWidth: 1, dashed: false },
      { op: "stroke", rect: [101, 1, 48, 48], color: "#8B9A4F", alpha: 1, lineWidth: 2, dashed: false },
    ]);
  });

  it("outlines an active mark 2 px clear of it in the accent, solid", () => {
    const outline = paint({ activeId: "h" }).painted.filter((rect) => rect.color === "#8b4a2a");
    expect(outline).toMatchObject([{ op: "stroke", rect: [17, 47, 106, 16], color: "#8b4a2a", alpha: 1, lineWidth: 2, dashed: false }]);
  });

  it("shows the mark about to be erased at half opacity with a dashed outline, also when it is active", () => {
    const painted = paint({ erasingId: "r", activeId: "h", hoveredId: "r" }).painted;
    expect(painted.filter((rect) => rect.color === "#8B9A4F").map((rect) => rect.alpha)).toEqual([0.5]);
    expect(painted.filter((rect) => rect.color === "#8b4a2a").map((rect) => rect.dashed)).toEqual([false, true]);
  });
});
