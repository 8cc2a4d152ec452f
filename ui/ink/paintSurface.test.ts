// The ink cache: committed strokes are painted once, and a move while drawing repaints only the live stroke.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Annotation } from "../store/annotation";
import { PaintSurface, type InkScene, type LiveStroke } from "./paintSurface";
import { recordCanvases, type RecordingContext } from "./testing/recordingContext";

function mark(id: string, x: number): Annotation {
  return {
    id,
    filePath: "/docs/a.pdf",
    page: 1,
    type: "draw",
    color: "#7B9AA8",
    note: "",
    stroke: { width: 0.005, points: [{ x, y: 0.1 }, { x: x + 0.05, y: 0.2 }, { x, y: 0.3 }] },
    opacity: 0.92,
    createdAt: "2024-05-01T10:00:00.000Z",
    updatedAt: "2024-05-01T10:00:00.000Z",
  };
}

const marks = [mark("a", 0.1), mark("b", 0.4), mark("c", 0.7)];
const scene = (over: Partial<InkScene> = {}): InkScene => ({ width: 400, height: 300, marks, hoveredId: null, activeId: null, ...over });
const live = (count: number): LiveStroke => ({
  points: Array.from({ length: count }, (_, i) => ({ x: 0.5 + i * 0.01, y: 0.5 })),
  width: 0.005,
  color: "#C97B7B",
  opacity: 0.92,
});

let canvases: ReturnType<typeof recordCanvases>;
let canvas: HTMLCanvasElement;
let snapshotCanvas: HTMLCanvasElement;
let surface: PaintSurface;
let visible: RecordingContext;

beforeEach(() => {
  canvases = recordCanvases();
  canvas = document.createElement("canvas");
  snapshotCanvas = document.createElement("canvas");
  surface = new PaintSurface(canvas, () => snapshotCanvas);
  visible = canvases.contextOf(canvas);
});

afterEach(() => canvases.restore());

const strokeColours = () => visible.named("stroke").map((call) => call.state!.strokeStyle);

describe("PaintSurface", () => {
  it("paints every committed stroke once at the device pixel ratio and nothing again for the same scene", () => {
    surface.paint(scene(), null, 2);
    expect([canvas.width, canvas.height]).toEqual([800, 600]);
    expect(strokeColours()).toEqual(["#7B9AA8", "#7B9AA8", "#7B9AA8"]);
    expect(visible.named("setTransform").at(-1)!.args).toEqual([2, 0, 0, 2, 0, 0]);

    visible.clear();
    surface.paint(scene({ marks: [...marks] }), null, 2);
    expect(visible.calls).toEqual([]);
  });

  it("repaints only the live stroke on each move, over the committed ink restored from a snapshot", () => {
    surface.paint(scene(), null, 1);
    surface.paint(scene(), live(1), 1);
    expect(canvases.contextOf(snapshotCanvas).named("drawImage")[0]!.args).toEqual([canvas, 0, 0]);

    for (let count = 2; count <= 5; count++) {
      visible.clear();
      surface.paint(scene(), live(count), 1);
      expect(strokeColours()).toEqual(["#C97B7B"]);
      const [restore] = visible.named("drawImage");
      expect(restore!.args[0]).toBe(snapshotCanvas);
      // The restored rectangle covers the previous and the new live ink, not the whole page.
      const [, x, y, width, height] = restore!.args as number[];
      expect(x).toBeLessThanOrEqual(200 - 3);
      expect(x! + width!).toBeGreaterThanOrEqual(Math.ceil((0.5 + (count - 1) * 0.01) * 400 + 3));
      expect(width! * height!).toBeLessThan(400 * 300 / 4);
      expect(y).toBeLessThanOrEqual(150 - 3);
    }

    visible.clear();
    surface.paint(scene(), null, 1);
    expect(visible.named("stroke")).toEqual([]);
    expect(visible.named("drawImage")).toHaveLength(1);
    expect(snapshotCanvas.width).toBe(0);
  });

  it("repaints the committed strokes when the emphasis on this page changes, not for a mark elsewhere", () => {
    surface.paint(scene(), null, 1);
    visible.clear();
    surface.paint(scene({ hoveredId: "elsewhere" }), null, 1);
    expect(visible.calls).toEqual([]);

    surface.paint(scene({ hoveredId: "b" }), null, 1);
    expect(visible.named("stroke").map((call) => call.state!.globalAlpha)).toEqual([0.92, 1, 0.25, 0.92]);
  });

  it("repaints everything when the size or the marks change during a stroke, live stroke last", () => {
    surface.paint(scene(), live(3), 1);
    visible.clear();
    surface.paint(scene({ width: 800, height: 600 }), live(3), 1);
    expect(strokeColours()).toEqual(["#7B9AA8", "#7B9AA8", "#7B9AA8", "#C97B7B"]);

    visible.clear();
    surface.paint(scene({ width: 800, height: 600, marks: marks.slice(1) }), live(4), 1);
    expect(strokeColours()).toEqual(["#7B9AA8", "#7B9AA8", "#C97B7B"]);
  });

  it("over a page without committed ink, clears the live stroke's old pixels instead of copying a snapshot", () => {
    surface.paint(scene({ marks: [] }), live(2), 1);
    visible.clear();
    surface.paint(scene({ marks: [] }), live(3), 1);
    expect(visible.named("drawImage")).toEqual([]);
    const [clear] = visible.named("clearRect");
    expect((clear!.args as number[])[2]! * (clear!.args as number[])[3]!).toBeLessThan((400 * 300) / 4);
    expect(strokeColours()).toEqual(["#C97B7B"]);
    expect(canvases.contextOf(snapshotCanvas).calls).toEqual([]);
  });

  it("without a snapshot surface still shows the same picture by repainting everything per move", () => {
    surface = new PaintSurface(canvas, () => ({ width: 0, height: 0, getContext: () => null }) as unknown as HTMLCanvasElement);
    surface.paint(scene(), live(2), 1);
    visible.clear();
    surface.paint(scene(), live(3), 1);
    expect(strokeColours()).toEqual(["#7B9AA8", "#7B9AA8", "#7B9AA8", "#C97B7B"]);
  });
});
