// The paint layer in use: capturing strokes with the pointer, the hit boxes of other tools, and what each move repaints.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { click, fire, mount } from "../chrome/testing/mount";
import type { Annotation } from "../store/annotation";
import { PaintLayer, type PaintLayerProps } from "./PaintLayer";
import { recordCanvases } from "./testing/recordingContext";

function mark(id: string, note = "", x = 0.2): Annotation {
  return {
    id,
    filePath: "/docs/a.pdf",
    page: 2,
    type: "draw",
    color: "#9DAA8C",
    note,
    stroke: { width: 0.05, points: [{ x, y: 0.2 }, { x: x + 0.2, y: 0.4 }] },
    opacity: 0.92,
    createdAt: "2024-05-01T10:00:00.000Z",
    updatedAt: "2024-05-01T10:00:00.000Z",
  };
}

function inputs(overrides: Partial<PaintLayerProps> = {}): PaintLayerProps {
  return {
    width: 400,
    height: 200,
    active: true,
    color: "#E8A547",
    brushWidth: 0.0028,
    activeOpacity: 0.92,
    paintAnnotations: [],
    hoveredId: null,
    activeId: null,
    onStrokeFinished: vi.fn(),
    onHover: vi.fn(),
    onSelect: vi.fn(),
    ...overrides,
  };
}

let canvases: ReturnType<typeof recordCanvases>;

beforeEach(() => {
  canvases = recordCanvases();
  // The page box lies at (100, 50) in the window.
  vi.spyOn(HTMLCanvasElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(100, 50, 400, 200));
});

afterEach(() => {
  canvases.restore();
  vi.restoreAllMocks();
});

const pointer = (type: string, clientX: number, clientY: number, pointerId = 1) =>
  new PointerEvent(type, { bubbles: true, cancelable: true, clientX, clientY, pointerId });

function setUp(overrides: Partial<PaintLayerProps> = {}) {
  const props = inputs(overrides);
  const view = mount(<PaintLayer {...props} />);
  const canvas = view.container.querySelector("canvas")!;
  return { props, view, canvas, context: canvases.contextOf(canvas) };
}

describe("PaintLayer capture", () => {
  it("commits a drag as a stroke of page fractions with the brush width, one point per move", () => {
    const { props, canvas } = setUp();
    const down = pointer("pointerdown", 100, 50);
    fire(canvas, down);
    expect(down.defaultPrevented).toBe(true);
    expect(canvas.hasPointerCapture(1)).toBe(true);
    fire(canvas, pointer("pointermove", 200, 100));
    fire(canvas, pointer("pointermove", 200, 100));
    fire(canvas, pointer("pointermove", 600, 0));
    fire(canvas, pointer("pointerup", 600, 0));

    expect(props.onStrokeFinished).toHaveBeenCalledOnce();
    expect(props.onStrokeFinished).toHaveBeenCalledWith(
      { width: 0.0028, points: [{ x: 0, y: 0 }, { x: 0.25, y: 0.25 }, { x: 0.25, y: 0.25 }, { x: 1.25, y: -0.25 }] },
      "#E8A547",
    );
    expect(canvas.hasPointerCapture(1)).toBe(false);
  });

  it("makes no mark from a click without movement", () => {
    const { props, canvas } = setUp();
    fire(canvas, pointer("pointerdown", 150, 60));
    fire(canvas, pointer("pointerup", 150, 60));
    expect(props.onStrokeFinished).not.toHaveBeenCalled();
  });

  it("commits on a pointer cancel with two points like a release", () => {
    const { props, canvas } = setUp();
    fire(canvas, pointer("pointerdown", 100, 50));
    fire(canvas, pointer("pointermove", 300, 150));
    fire(canvas, pointer("pointercancel", 300, 150));
    expect(props.onStrokeFinished).toHaveBeenCalledWith({ width: 0.0028, points: [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }] }, "#E8A547");
  });

  it("recolours the stroke at once when the colour changes during a drag, and commits the colour and width in force at release", () => {
    const { props, view, canvas, context } = setUp();
    fire(canvas, pointer("pointerdown", 100, 50));
    fire(canvas, pointer("pointermove", 200, 100));
    context.clear();
    view.rerender(<PaintLayer {...props} color="#C97B7B" brushWidth={0.006} />);
    expect(context.named("stroke").map((call) => call.state!.strokeStyle)).toEqual(["#C97B7B"]);

    fire(canvas, pointer("pointerup", 200, 100));
    expect(props.onStrokeFinished).toHaveBeenCalledWith(expect.objectContaining({ width: 0.006 }), "#C97B7B");
  });

  it("stops adding points when Draw stops being current mid-drag, shows the hit boxes, and still commits on release", () => {
    const { props, view, canvas } = setUp({ paintAnnotations: [mark("m")] });
    fire(canvas, pointer("pointerdown", 100, 50));
    fire(canvas, pointer("pointermove", 200, 100));
    view.rerender(<PaintLayer {...props} active={false} />);
    expect(view.container.querySelector(".paint-hit-box")).not.toBeNull();
    expect(canvas.className).toBe("paint-canvas");
    fire(canvas, pointer("pointermove", 300, 150));
    fire(canvas, pointer("pointerup", 300, 150));
    expect(props.onStrokeFinished).toHaveBeenCalledWith({ width: 0.0028, points: [{ x: 0, y: 0 }, { x: 0.25, y: 0.25 }] }, "#E8A547");
  });

  it("ignores a second pointer while a stroke is under way", () => {
    const { props, canvas } = setUp();
    fire(canvas, pointer("pointerdown", 100, 50, 1));
    fire(canvas, pointer("pointerdown", 500, 250, 2));
    fire(canvas, pointer("pointermove", 500, 250, 2));
    fire(canvas, pointer("pointermove", 300, 150, 1));
    fire(canvas, pointer("pointerup", 500, 250, 2));
    fire(canvas, pointer("pointerup", 300, 150, 1));
    expect(props.onStrokeFinished).toHaveBeenCalledOnce();
    expect(props.onStrokeFinished).toHaveBeenCalledWith({ width: 0.0028, points: [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }] }, "#E8A547");
  });

  it("ends the stroke when its capture is taken away, so the next drag is a stroke of its own", () => {
    const { props, canvas } = setUp();
    fire(canvas, pointer("pointerdown", 100, 50));
    fire(canvas, pointer("pointermove", 300, 150));
    canvas.releasePointerCapture(1);
    fire(canvas, pointer("lostpointercapture", 300, 150));
    expect(props.onStrokeFinished).toHaveBeenCalledWith({ width: 0.0028, points: [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }] }, "#E8A547");
    fire(canvas, pointer("pointerdown", 500, 250));
    fire(canvas, pointer("pointermove", 400, 200));
    fire(canvas, pointer("pointerup", 400, 200));
    expect(vi.mocked(props.onStrokeFinished).mock.calls.map(([stroke]) => stroke.points)).toEqual([
      [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }],
      [{ x: 1, y: 1 }, { x: 0.75, y: 0.75 }],
    ]);
  });

  it("starts a new stroke on a press whose previous release was missed", () => {
    const { props, canvas } = setUp();
    fire(canvas, pointer("pointerdown", 100, 50));
    fire(canvas, pointer("pointermove", 300, 150));
    // The release went to another window and the capture went with it, unannounced.
    canvas.releasePointerCapture(1);
    fire(canvas, pointer("pointerdown", 500, 250));
    fire(canvas, pointer("pointermove", 400, 200));
    fire(canvas, pointer("pointerup", 400, 200));
    expect(vi.mocked(props.onStrokeFinished).mock.calls.map(([stroke]) => stroke.points)).toEqual([
      [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }],
      [{ x: 1, y: 1 }, { x: 0.75, y: 0.75 }],
    ]);
  });

  it("starts no stroke while Draw is not current", () => {
    const { props, canvas } = setUp({ active: false });
    fire(canvas, pointer("pointerdown", 100, 50));
    fire(canvas, pointer("pointermove", 200, 100));
    fire(canvas, pointer("pointerup", 200, 100));
    expect(props.onStrokeFinished).not.toHaveBeenCalled();
  });
});

describe("PaintLayer drawing", () => {
  it("sizes the backing store at the device pixel ratio and the canvas at the page box", () => {
    vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(2);
    const { canvas } = setUp({ width: 382.5, height: 495, paintAnnotations: [mark("a")] });
    expect([canvas.width, canvas.height]).toEqual([765, 990]);
    expect([canvas.style.width, canvas.style.height]).toEqual(["382.5px", "495px"]);
    expect(canvas.className).toBe("paint-canvas interactive");
  });

  it("holds no backing store while the page has no ink, and one from the first press of a stroke", () => {
    const { props, view, canvas } = setUp({ width: 6000, height: 4000 });
    expect([canvas.width, canvas.height, canvas.style.width]).toEqual([0, 0, "6000px"]);
    fire(canvas, pointer("pointerdown", 100, 50));
    expect([canvas.width, canvas.height]).toEqual([6000, 4000]);
    fire(canvas, pointer("pointermove", 200, 100));
    fire(canvas, pointer("pointerup", 200, 100));
    expect(canvas.width).toBe(0);
    view.rerender(<PaintLayer {...props} paintAnnotations={[mark("new")]} />);
    expect(canvas.width).toBe(6000);
  });

  it("repaints only the live stroke per pointer move on a page full of ink", () => {
    const marks = Array.from({ length: 30 }, (_, i) => mark(`m${i}`, "", i / 40));
    const { canvas, context } = setUp({ paintAnnotations: marks });
    expect(context.named("stroke")).toHaveLength(30);
    fire(canvas, pointer("pointerdown", 100, 50));
    for (let i = 1; i <= 10; i++) {
      context.clear();
      fire(canvas, pointer("pointermove", 100 + i * 10, 50 + i * 5));
      expect(context.named("stroke")).toHaveLength(1);
    }
    context.clear();
    fire(canvas, pointer("pointerup", 200, 100));
    expect(context.named("stroke")).toHaveLength(0);
  });
});

describe("PaintLayer hit boxes", () => {
  it("places one box per stroke, grown by its width and clipped to the page, with the note or a default tooltip", () => {
    const marks = [mark("a", "Check this"), mark("b", "", 0.9), { ...mark("c"), stroke: undefined }];
    const { view } = setUp({ active: false, paintAnnotations: marks });
    const layer = view.container.querySelector(".annotation-layer.interactive")!;
    const boxes = [...layer.querySelectorAll<HTMLElement>(".paint-hit-box")];
    expect(boxes.map((box) => box.title)).toEqual(["Check this", "Paint mark"]);
    const place = (box: HTMLElement) => [box.style.left, box.style.top, box.style.width, box.style.height].map(parseFloat);
    const close = (values: number[], expected: number[]) => values.forEach((v, i) => expect(v).toBeCloseTo(expected[i]!, 9));
    close(place(boxes[0]!), [15, 15, 30, 30]);
    close(place(boxes[1]!), [85, 15, 15, 30]);
  });

  it("reports hover and click, and is absent while Draw is current", () => {
    const { props, view } = setUp({ active: false, paintAnnotations: [mark("a")] });
    const box = view.container.querySelector(".paint-hit-box")!;
    fire(box, new PointerEvent("pointerenter"));
    fire(box, new PointerEvent("pointerleave"));
    click(box);
    expect(vi.mocked(props.onHover!).mock.calls).toEqual([["a"], [null]]);
    expect(props.onSelect).toHaveBeenCalledWith("a");

    view.rerender(<PaintLayer {...props} active />);
    expect(view.container.querySelector(".annotation-layer")).toBeNull();
  });
});
