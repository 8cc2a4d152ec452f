import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ToolMode } from "../../app/tools";
import { fire, mount } from "../../chrome/testing/mount";
import type { Annotation } from "../../store/annotation";
import { RenderQueue } from "../render/renderQueue";
import { fakePageInfo } from "../testing/fakePdf";
import { recordMarkPaint } from "./marks/testing/markPaintRecorder";
import { PdfPageView, type PdfPageViewProps } from "./PdfPageView";

vi.mock("../engine/pdfEngine", () => ({
  buildTextLayer: () => ({ render: () => new Promise(() => {}), cancel: () => {} }),
}));

const mark = (fields: Partial<Annotation> & Pick<Annotation, "id" | "type">): Annotation => ({
  filePath: "/home/ada/paper.pdf",
  page: 2,
  color: "#8B9A4F",
  note: "",
  opacity: 0.5,
  createdAt: "2026-01-02T03:04:05.006Z",
  updatedAt: "2026-01-02T03:04:05.006Z",
  ...fields,
});

const threeLines = mark({
  id: "h3",
  type: "highlight",
  rects: [
    { x: 0.1, y: 0.1, width: 0.8, height: 0.02 },
    { x: 0.1, y: 0.13, width: 0.8, height: 0.02 },
    { x: 0.1, y: 0.16, width: 0.4, height: 0.02 },
  ],
  selectedText: "three lines of text",
});
const noted = mark({ id: "h1", type: "highlight", rects: [{ x: 0, y: 0.5, width: 0.2, height: 0.02 }], selectedText: "word", note: "see p. 4" });
const bare = mark({ id: "h0", type: "highlight", rects: [{ x: 0, y: 0.6, width: 0.2, height: 0.02 }] });
const region = mark({ id: "r1", type: "region", opacity: 1, region: { x: 0.5, y: 0.5, width: 0.25, height: 0.1 } });
const broken = mark({ id: "broken", type: "highlight" });
// A stroke over the right half of the region: its hit box runs from 0.55 to 0.85 across, 0.45 to 0.65 down.
const ink = mark({ id: "s1", type: "draw", opacity: 0.92, stroke: { points: [{ x: 0.6, y: 0.5 }, { x: 0.8, y: 0.6 }], width: 0.05 } });
const elsewhere = mark({ id: "p3", type: "region", page: 3, region: { x: 0, y: 0, width: 0.1, height: 0.1 } });

let handlers: Pick<PdfPageViewProps, "onHover" | "onSelect" | "onCreate" | "onDelete">;
let painting: ReturnType<typeof recordMarkPaint>;

beforeEach(() => {
  painting = recordMarkPaint();
  handlers = { onHover: vi.fn(), onSelect: vi.fn(), onCreate: vi.fn(async () => {}), onDelete: vi.fn(async () => {}) };
});

afterEach(() => {
  painting.restore();
  vi.restoreAllMocks();
});

function page(overrides: Partial<PdfPageViewProps> = {}) {
  const props: PdfPageViewProps = {
    page: fakePageInfo(612, 792),
    pageNumber: 2,
    zoom: 1.25,
    filePath: "/home/ada/paper.pdf",
    annotations: [threeLines, noted, bare, region, broken, elsewhere],
    tool: "highlight",
    selectedColor: "#E8A547",
    brushWidth: 0.0028,
    opacity: 0.7,
    hoveredId: null,
    activeId: null,
    renderQueue: new RenderQueue(),
    ...handlers,
    ...overrides,
  };
  const view = mount(<PdfPageView {...props} />);
  const frame = view.container.querySelector<HTMLElement>(".page-frame")!;
  frame.getBoundingClientRect = () => DOMRect.fromRect({ x: 100, y: 50, width: 765, height: 990 });
  const layer = frame.querySelector<HTMLCanvasElement>(".marks-layer")!;
  layer.getBoundingClientRect = frame.getBoundingClientRect;
  const captured = new Set<number>();
  frame.setPointerCapture = (id) => void captured.add(id);
  frame.hasPointerCapture = (id) => captured.has(id);
  frame.releasePointerCapture = (id) => void captured.delete(id);
  const paintOf = (shown: HTMLElement) => painting.of(shown.querySelector<HTMLCanvasElement>(".marks-layer")!)!.painted;
  return { ...view, props, frame, paintOf, rerenderWith: (next: Partial<PdfPageViewProps>) => view.rerender(<PdfPageView {...props} {...next} />) };
}

const pointer = (type: string, clientX: number, clientY: number) =>
  new PointerEvent(type, { clientX, clientY, button: 0, pointerId: 3, bubbles: true, cancelable: true });

describe("PdfPageView", () => {
  it("lays the frame out at the page size times the zoom, its layers in order", () => {
    const { frame } = page();
    expect([frame.style.width, frame.style.height]).toEqual(["765px", "990px"]);
    expect([...frame.children].map((child) => `${child.tagName.toLowerCase()}.${child.className}`)).toEqual([
      "canvas.",
      "div.pdf-text-layer",
      "canvas.marks-layer",
      "div.annotation-layer",
      "canvas.paint-canvas",
    ]);
  });

  it("paints this page's highlights and regions into its marks layer, the active one outlined", () => {
    const { frame, paintOf } = page({ activeId: "h1" });
    const painted = paintOf(frame);
    expect(painted.filter((rect) => rect.op === "fill").map((rect) => [rect.color, rect.alpha])).toEqual([
      ["#8B9A4F", 0.5],
      ["#8B9A4F", 0.5],
      ["#8B9A4F", 0.5],
      ["#8B9A4F", 0.5],
      ["#8B9A4F", 0.5],
    ]);
    // The third line of the three-line highlight, in CSS pixels of the 765 × 990 frame.
    expect(painted[2].rect.map((value) => Math.round(value * 10) / 10)).toEqual([76.5, 158.4, 306, 19.8]);
    const [outline, regionBorder] = painted.filter((rect) => rect.op === "stroke");
    expect([regionBorder.color, regionBorder.alpha, regionBorder.lineWidth]).toEqual(["#8B9A4F", 1, 2]);
    // Around the active highlight, 2 px clear of it.
    expect(outline.rect[1]).toBeCloseTo(0.5 * 990 - 3);
  });

  it("outlines every rectangle of a highlight hovered elsewhere, and draws again when the hover moves on", () => {
    const view = page({ hoveredId: "h3" });
    const outlines = () => view.paintOf(view.frame).filter((rect) => rect.op === "stroke" && rect.color !== "#8B9A4F");
    expect(outlines()).toHaveLength(3);
    view.rerenderWith({ hoveredId: "r1" });
    expect(outlines()).toHaveLength(1);
  });

  it.each<[ToolMode, boolean]>([
    ["highlight", false],
    ["region", false],
    ["draw", false],
    ["erase", true],
  ])("with %s, the marks layer takes the pointer: %j", (tool, interactive) => {
    const { frame } = page({ tool });
    expect(frame.querySelector(".marks-layer")!.classList.contains("interactive")).toBe(interactive);
  });

  it("while erasing, hovering any rectangle of a highlight names it and a click deletes the whole mark", () => {
    const { frame, paintOf } = page({ tool: "erase" });
    const layer = frame.querySelector<HTMLCanvasElement>(".marks-layer")!;
    // Over the middle line of the three-line highlight.
    fire(layer, pointer("pointermove", 100 + 0.5 * 765, 50 + 0.14 * 990));
    expect(handlers.onHover).toHaveBeenLastCalledWith("h3");
    expect([layer.title, layer.classList.contains("over-mark")]).toEqual(["three lines of text", true]);
    expect(paintOf(frame).filter((rect) => rect.op === "stroke" && rect.dashed)).toHaveLength(3);
    fire(layer, new MouseEvent("click", { bubbles: true, clientX: 100 + 0.5 * 765, clientY: 50 + 0.14 * 990 }));
    expect(handlers.onDelete).toHaveBeenCalledWith(threeLines);

    // Between the lines nothing is under the pointer; then the region, then off the page.
    fire(layer, pointer("pointermove", 100 + 0.5 * 765, 50 + 0.125 * 990));
    expect(handlers.onHover).toHaveBeenLastCalledWith(null);
    expect(layer.title).toBe("");
    fire(layer, new MouseEvent("click", { bubbles: true, clientX: 100 + 0.5 * 765, clientY: 50 + 0.125 * 990 }));
    expect(handlers.onDelete).toHaveBeenCalledTimes(1);
    fire(layer, pointer("pointermove", 100 + 0.6 * 765, 50 + 0.55 * 990));
    expect([vi.mocked(handlers.onHover).mock.lastCall, layer.title]).toEqual([["r1"], "Region"]);
    fire(frame, new PointerEvent("pointerleave"));
    expect(handlers.onHover).toHaveBeenLastCalledWith(null);
  });

  describe("strokes, found by their geometry in the same layer", () => {
    const over = (x: number, y: number) => [100 + x * 765, 50 + y * 990] as const;
    const strokePage = (tool: ToolMode) => {
      const view = page({ tool, annotations: [region, { ...ink, note: "" }, elsewhere] });
      return { ...view, layer: view.frame.querySelector<HTMLCanvasElement>(".marks-layer")! };
    };

    it.each<[ToolMode, "onSelect" | "onDelete"]>([
      ["highlight", "onSelect"],
      ["region", "onSelect"],
      ["erase", "onDelete"],
    ])("with %s, the layer takes the pointer over a stroke's box only, names it, and a click applies the click rule", (tool, rule) => {
      const { frame, layer } = strokePage(tool);
      // Moves reach the frame through the text layer while the layer lets them pass.
      fire(frame, pointer("pointermove", ...over(0.8, 0.62)));
      expect(handlers.onHover).toHaveBeenLastCalledWith("s1");
      expect([layer.className, layer.title]).toEqual(["marks-layer interactive over-mark", "Paint mark"]);
      fire(layer, new MouseEvent("click", { bubbles: true, clientX: over(0.8, 0.62)[0], clientY: over(0.8, 0.62)[1] }));
      expect(handlers[rule]).toHaveBeenCalledWith(expect.objectContaining({ id: "s1" }));

      // Over the region beside the stroke: only the eraser reaches it.
      fire(layer, pointer("pointermove", ...over(0.52, 0.55)));
      expect(handlers.onHover).toHaveBeenLastCalledWith(tool === "erase" ? "r1" : null);
      expect(layer.classList.contains("interactive")).toBe(tool === "erase");
    });

    it("with Draw no stroke answers, and a drag that holds the pointer passes over strokes without hovering them", () => {
      const drawing = strokePage("draw");
      fire(drawing.frame, pointer("pointermove", ...over(0.8, 0.62)));
      expect(handlers.onHover).not.toHaveBeenCalled();
      expect(drawing.layer.className).toBe("marks-layer");

      const dragging = strokePage("region");
      fire(dragging.frame, pointer("pointerdown", ...over(0.3, 0.3)));
      fire(dragging.frame, pointer("pointermove", ...over(0.8, 0.62)));
      expect(handlers.onHover).not.toHaveBeenCalled();
    });

    it("a stroke's note is its tooltip, and the stroke lies over the region it crosses", () => {
      const view = page({ tool: "erase", annotations: [region, { ...ink, note: "loop back" }] });
      const layer = view.frame.querySelector<HTMLCanvasElement>(".marks-layer")!;
      fire(layer, pointer("pointermove", ...over(0.6, 0.55)));
      expect([vi.mocked(handlers.onHover).mock.lastCall, layer.title]).toEqual([["s1"], "loop back"]);
    });
  });

  it("ends the hover when the tool changes away from Erase under a resting pointer", () => {
    const view = page({ tool: "erase" });
    const layer = view.frame.querySelector<HTMLCanvasElement>(".marks-layer")!;
    fire(layer, pointer("pointermove", 100 + 0.6 * 765, 50 + 0.55 * 990));
    expect(handlers.onHover).toHaveBeenLastCalledWith("r1");
    act(() => view.rerenderWith({ tool: "highlight" }));
    expect(handlers.onHover).toHaveBeenLastCalledWith(null);
    expect(layer.title).toBe("");
  });

  it("a region drag beyond the right edge makes an opaque region that is not clamped, with a rubber band meanwhile", async () => {
    const { frame } = page({ tool: "region" });
    const down = pointer("pointerdown", 100 + 612, 50 + 99);
    fire(frame, down);
    expect(down.defaultPrevented).toBe(true);
    expect(frame.hasPointerCapture(3)).toBe(true);
    fire(frame, pointer("pointermove", 100 + 900, 50 + 297));
    const band = frame.querySelector(".annotation-layer")!.lastElementChild as HTMLElement;
    expect([band.className, band.style.border, band.style.pointerEvents]).toEqual(["", "2px dashed #E8A547", "none"]);

    await act(async () => void frame.dispatchEvent(pointer("pointerup", 100 + 900, 50 + 297)));
    expect(frame.hasPointerCapture(3)).toBe(false);
    const created = vi.mocked(handlers.onCreate).mock.calls[0][0];
    expect(created).toMatchObject({ type: "region", page: 2, color: "#E8A547", opacity: 1, note: "" });
    expect(created.region!.x).toBeCloseTo(0.8);
    expect(created.region!.y).toBeCloseTo(0.1);
    expect(created.region!.x + created.region!.width).toBeCloseTo(900 / 765);
    expect(frame.querySelector(".annotation-layer")!.children).toHaveLength(0);
  });

  it("a Region click makes nothing, and a cancelled drag commits like a release", async () => {
    const { frame } = page({ tool: "region" });
    fire(frame, pointer("pointerdown", 300, 300));
    await act(async () => void frame.dispatchEvent(pointer("pointerup", 300, 300)));
    expect(handlers.onCreate).not.toHaveBeenCalled();

    fire(frame, pointer("pointerdown", 300, 300));
    fire(frame, pointer("pointermove", 400, 400));
    await act(async () => void frame.dispatchEvent(pointer("pointercancel", 400, 400)));
    expect(vi.mocked(handlers.onCreate).mock.calls[0][0].type).toBe("region");
  });

  it.each(["highlight", "draw", "erase"] as const)(
    "a tool key (%s) during a region drag cancels it: the band goes and the release creates nothing",
    async (next) => {
      const view = page({ tool: "region" });
      fire(view.frame, pointer("pointerdown", 300, 300));
      fire(view.frame, pointer("pointermove", 400, 400));
      const band = () => view.frame.querySelector(".annotation-layer")!.children.length;
      expect(band()).toBe(1);
      act(() => view.rerenderWith({ tool: next }));
      expect(band()).toBe(0);
      expect(view.frame.hasPointerCapture(3)).toBe(false);
      await act(async () => void view.frame.dispatchEvent(pointer("pointerup", 400, 400)));
      expect(handlers.onCreate).not.toHaveBeenCalled();
    },
  );

  it("with Draw and Erase the frame starts no region", () => {
    for (const tool of ["draw", "erase"] as const) {
      const { frame } = page({ tool });
      const down = pointer("pointerdown", 300, 300);
      fire(frame, down);
      expect(frame.hasPointerCapture(3)).toBe(false);
    }
  });

  it("turns a stroke of the paint layer into a draw mark in the colour handed back, at the current opacity", async () => {
    const { frame } = page({ tool: "draw" });
    const canvas = frame.querySelector<HTMLCanvasElement>(".paint-canvas")!;
    canvas.getBoundingClientRect = () => DOMRect.fromRect({ x: 100, y: 50, width: 765, height: 990 });
    canvas.setPointerCapture = () => {};
    canvas.hasPointerCapture = () => true;
    canvas.releasePointerCapture = () => {};
    fire(canvas, pointer("pointerdown", 200, 150));
    fire(canvas, pointer("pointermove", 300, 250));
    await act(async () => void canvas.dispatchEvent(pointer("pointerup", 300, 250)));
    const created = vi.mocked(handlers.onCreate).mock.calls[0][0];
    expect(created).toMatchObject({ type: "draw", color: "#E8A547", opacity: 0.7, page: 2, filePath: "/home/ada/paper.pdf" });
    expect(created.stroke!.points).toHaveLength(2);
    expect(created.stroke!.width).toBe(0.0028);
  });
});
