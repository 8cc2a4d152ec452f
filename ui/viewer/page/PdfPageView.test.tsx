import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ToolMode } from "../../app/tools";
import { fire, mount } from "../../chrome/testing/mount";
import type { Annotation } from "../../store/annotation";
import { RenderQueue } from "../render/renderQueue";
import { fakePageInfo } from "../testing/fakePdf";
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
const elsewhere = mark({ id: "p3", type: "region", page: 3, region: { x: 0, y: 0, width: 0.1, height: 0.1 } });

let handlers: Pick<PdfPageViewProps, "onHover" | "onSelect" | "onCreate" | "onDelete">;

beforeEach(() => {
  handlers = { onHover: vi.fn(), onSelect: vi.fn(), onCreate: vi.fn(async () => {}), onDelete: vi.fn(async () => {}) };
});

afterEach(() => vi.restoreAllMocks());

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
  const captured = new Set<number>();
  frame.setPointerCapture = (id) => void captured.add(id);
  frame.hasPointerCapture = (id) => captured.has(id);
  frame.releasePointerCapture = (id) => void captured.delete(id);
  return { ...view, props, frame, rerenderWith: (next: Partial<PdfPageViewProps>) => view.rerender(<PdfPageView {...props} {...next} />) };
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
      "div.annotation-layer",
      "div.annotation-layer",
      "canvas.paint-canvas",
      "div.annotation-layer interactive",
    ]);
  });

  it("draws this page's highlights and regions with their classes, places and tooltips", () => {
    const { frame } = page({ activeId: "h1" });
    const [highlights, regions] = frame.querySelectorAll(".annotation-layer");
    const rects = [...highlights.children] as HTMLElement[];
    expect(rects.map((r) => [r.className, r.title])).toEqual([
      ["ann-rect", "three lines of text"],
      ["ann-rect", "three lines of text"],
      ["ann-rect", "three lines of text"],
      ["ann-rect active", "see p. 4"],
      ["ann-rect", "Highlight"],
    ]);
    expect([rects[2].style.left, rects[2].style.top, rects[2].style.width, rects[2].style.height]).toEqual(["10%", "16%", "40%", "2%"]);
    expect(rects[0].style.getPropertyValue("--mark-opacity")).toBe("0.5");
    expect(rects[0].style.background).toMatch(/#8b9a4f|rgb\(139, 154, 79\)/i);
    const boxes = [...regions.children] as HTMLElement[];
    expect(boxes.map((r) => [r.className, r.title, r.style.left])).toEqual([["ann-region", "Region", "50%"]]);
    expect(boxes[0].style.borderColor).toMatch(/#8b9a4f|rgb\(139, 154, 79\)/i);
  });

  it("emphasises every rectangle of the hovered highlight", () => {
    const { frame } = page({ hoveredId: "h3" });
    expect([...frame.querySelectorAll(".ann-rect.active")]).toHaveLength(3);
  });

  it.each<[ToolMode, string]>([
    ["highlight", "none"],
    ["region", "none"],
    ["draw", ""],
    ["erase", ""],
  ])("with %s, marks take pointer events: %j", (tool, pointerEvents) => {
    const { frame } = page({ tool });
    for (const element of frame.querySelectorAll<HTMLElement>(".ann-rect, .ann-region")) {
      expect(element.style.pointerEvents).toBe(pointerEvents);
    }
  });

  it("a click on any rectangle of a highlight deletes it with Erase and selects it otherwise; hover is reported", () => {
    const erasing = page({ tool: "erase" });
    const middle = erasing.frame.querySelectorAll(".ann-rect")[1];
    fire(middle, new PointerEvent("pointerenter"));
    expect(handlers.onHover).toHaveBeenLastCalledWith("h3");
    fire(middle, new MouseEvent("click", { bubbles: true }));
    expect(handlers.onDelete).toHaveBeenCalledWith(threeLines);
    fire(middle, new PointerEvent("pointerleave"));
    expect(handlers.onHover).toHaveBeenLastCalledWith(null);

    erasing.rerenderWith({ tool: "draw" });
    fire(erasing.frame.querySelector(".ann-region")!, new MouseEvent("click", { bubbles: true }));
    expect(handlers.onSelect).toHaveBeenCalledWith(region);
    expect(handlers.onDelete).toHaveBeenCalledTimes(1);
  });

  it("a region drag beyond the right edge makes an opaque region that is not clamped, with a rubber band meanwhile", async () => {
    const { frame } = page({ tool: "region" });
    const down = pointer("pointerdown", 100 + 612, 50 + 99);
    fire(frame, down);
    expect(down.defaultPrevented).toBe(true);
    expect(frame.hasPointerCapture(3)).toBe(true);
    fire(frame, pointer("pointermove", 100 + 900, 50 + 297));
    const band = frame.querySelectorAll(".annotation-layer")[1].lastElementChild as HTMLElement;
    expect([band.className, band.style.border, band.style.pointerEvents]).toEqual(["", "2px dashed #E8A547", "none"]);

    await act(async () => void frame.dispatchEvent(pointer("pointerup", 100 + 900, 50 + 297)));
    expect(frame.hasPointerCapture(3)).toBe(false);
    const created = vi.mocked(handlers.onCreate).mock.calls[0][0];
    expect(created).toMatchObject({ type: "region", page: 2, color: "#E8A547", opacity: 1, note: "" });
    expect(created.region!.x).toBeCloseTo(0.8);
    expect(created.region!.y).toBeCloseTo(0.1);
    expect(created.region!.x + created.region!.width).toBeCloseTo(900 / 765);
    expect(frame.querySelectorAll(".annotation-layer")[1].children).toHaveLength(1);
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
      const layer = () => view.frame.querySelectorAll(".annotation-layer")[1];
      const marksShown = layer().children.length;
      act(() => view.rerenderWith({ tool: next }));
      expect(layer().children).toHaveLength(marksShown - 1);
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
