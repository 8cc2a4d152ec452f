// The image viewer in use: loading and zoom, an undecodable file, the object URL's life, and the tools over the picture.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { click, fire, mount } from "../../chrome/testing/mount";
import type { Annotation } from "../../store/annotation";
import { ImageView, type ImageViewProps } from "./ImageView";
import type { TiffDecoding } from "./decodeTiff";
import { imageViewInputs } from "./testing/imageViewInputs";

const tiffDecodings = vi.hoisted(() => [] as Array<{ resolve: (png: Blob) => void; reject: (e: Error) => void; cancel: () => void }>);
vi.mock("./decodeTiff", () => ({
  decodeTiff(): TiffDecoding {
    let settle!: { resolve: (png: Blob) => void; reject: (e: Error) => void };
    const promise = new Promise<Blob>((resolve, reject) => (settle = { resolve, reject }));
    const cancel = vi.fn();
    tiffDecodings.push({ ...settle, cancel });
    return { promise, cancel };
  },
}));

const tiffBytes = () => new Uint8Array([0x49, 0x49, 42, 0, 8, 0, 0, 0, 0, 0]);

function mark(id: string, over: Partial<Annotation>): Annotation {
  return {
    id,
    filePath: "/pictures/photo.png",
    page: 1,
    type: "region",
    color: "#7B9AA8",
    note: "",
    opacity: 1,
    createdAt: "2024-05-01T10:00:00.000Z",
    updatedAt: "2024-05-01T10:00:00.000Z",
    ...over,
  };
}

const region = mark("region-1", { region: { x: 0.25, y: 0.25, width: 0.5, height: 0.25 } });
const stroke = mark("stroke-1", { type: "draw", opacity: 0.92, stroke: { width: 0.01, points: [{ x: 0.1, y: 0.1 }, { x: 0.2, y: 0.2 }] } });
const highlight = mark("highlight-1", { type: "highlight", rects: [{ x: 0, y: 0, width: 1, height: 0.1 }], selectedText: "old" });
const otherPage = mark("page-2", { page: 2, region: { x: 0, y: 0, width: 0.5, height: 0.5 } });

function setUp(overrides: Partial<ImageViewProps> = {}) {
  const props = imageViewInputs(overrides);
  const view = mount(<ImageView {...props} />);
  const frame = () => view.container.querySelector<HTMLElement>(".page-frame");
  const image = () => view.container.querySelector("img")!;
  const label = () => view.container.querySelector(".viewer-controls .label")!.textContent;
  const button = (name: string) => view.container.querySelector<HTMLElement>(`button[aria-label="${name}"]`)!;
  return { props, view, frame, image, label, button };
}

function load(image: HTMLImageElement, width: number, height: number) {
  Object.defineProperty(image, "naturalWidth", { configurable: true, value: width });
  Object.defineProperty(image, "naturalHeight", { configurable: true, value: height });
  fire(image, new Event("load"));
}

const pointer = (type: string, clientX: number, clientY: number) =>
  new PointerEvent(type, { bubbles: true, cancelable: true, clientX, clientY, pointerId: 7 });

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 1200, 800));
});

afterEach(() => vi.restoreAllMocks());

describe("ImageView frame and zoom", () => {
  it("keeps a 0 × 0 frame until the image has loaded, then sizes it by natural size × zoom", () => {
    const { frame, image, label, button } = setUp();
    expect([frame()!.style.width, frame()!.style.height]).toEqual(["0px", "0px"]);
    expect(image().getAttribute("alt")).toBe("photo.png");
    expect(label()).toBe("100%");

    load(image(), 1200, 800);
    expect([frame()!.style.width, frame()!.style.height]).toEqual(["1200px", "800px"]);
    expect(frame()!.querySelector<HTMLCanvasElement>(".paint-canvas")!.style.width).toBe("1200px");

    for (let i = 0; i < 3; i++) click(button("Zoom out"));
    expect([frame()!.style.width, frame()!.style.height, label()]).toEqual(["300px", "200px", "25%"]);
    click(button("Zoom out"));
    expect([frame()!.style.width, label()]).toEqual(["300px", "25%"]);
    click(button("Zoom in"));
    expect(label()).toBe("50%");
    click(button("Reset zoom"));
    expect(label()).toBe("100%");
  });

  it("says so, with the file name, when the web view cannot decode the image", () => {
    const { view, frame, image } = setUp({ fileName: "scan.tif" });
    fire(image(), new Event("error"));
    expect(frame()).toBeNull();
    expect(view.container.querySelector("[role=alert]")!.textContent).toBe("Cannot display this image: scan.tif");
  });

  it("treats an image that loads with no pixels like one that fails", () => {
    const { view, image } = setUp();
    load(image(), 0, 0);
    expect(view.container.querySelector("[role=alert]")).not.toBeNull();
  });

  it("shows the next image after one that failed, keeping the zoom and the old size until it loads", () => {
    const { props, view, frame, image, button, label } = setUp();
    load(image(), 400, 300);
    click(button("Zoom in"));
    view.rerender(<ImageView {...props} fileData={new Uint8Array([9])} fileName="broken.jpg" />);
    fire(image(), new Event("error"));
    view.rerender(<ImageView {...props} fileData={new Uint8Array([4])} fileName="next.webp" />);
    expect([frame()!.style.width, label()]).toEqual(["500px", "125%"]);
    load(image(), 100, 80);
    expect(frame()!.style.width).toBe("125px");
  });

  it("revokes the object URL when it is replaced and when the view is removed", () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const { props, view, image } = setUp();
    const first = image().getAttribute("src")!;
    view.rerender(<ImageView {...props} fileData={new Uint8Array([4, 5])} fileName="next.gif" />);
    const second = image().getAttribute("src")!;
    expect(second).not.toBe(first);
    expect(revoke.mock.calls).toEqual([[first]]);
    view.rerender(<p />);
    expect(revoke.mock.calls).toEqual([[first], [second]]);
  });
});

describe("ImageView with a TIFF file", () => {
  beforeEach(() => tiffDecodings.splice(0));

  it("shows nothing until the decoder's PNG arrives, then shows it; a replaced file stops its decoding", async () => {
    const { props, view, image, frame } = setUp({ fileData: tiffBytes(), fileName: "scan.tif" });
    expect(view.container.querySelector("img")).toBeNull();
    expect(frame()!.style.width).toBe("0px");

    const png = new Blob([new Uint8Array([0x89])], { type: "image/png" });
    await act(async () => tiffDecodings[0]!.resolve(png));
    const src = image().getAttribute("src")!;
    expect(src).toMatch(/^blob:/);
    load(image(), 640, 480);
    expect(frame()!.style.width).toBe("640px");

    const revoke = vi.spyOn(URL, "revokeObjectURL");
    view.rerender(<ImageView {...props} fileData={tiffBytes()} fileName="next.tiff" />);
    expect(revoke).toHaveBeenCalledWith(src);
    view.rerender(<p />);
    expect(tiffDecodings[1]!.cancel).toHaveBeenCalled();
  });

  it("says why a TIFF cannot be shown, and notes it on the console", async () => {
    const debug = vi.spyOn(console, "debug").mockImplementation(() => {});
    const { view } = setUp({ fileData: tiffBytes(), fileName: "huge.tif" });
    await act(async () => tiffDecodings[0]!.reject(new Error("the picture is 20,000 × 20,000 pixels, more than Kest can show")));
    expect(view.container.querySelector("[role=alert]")!.textContent).toBe(
      "Cannot display this image: huge.tifThe picture is 20,000 × 20,000 pixels, more than Kest can show.",
    );
    expect(debug.mock.calls[0]![0]).toMatch(/^\[kest\] /);
  });

  it("gives PNG bytes in a file named .tif to the web view as they are", () => {
    const { view } = setUp({ fileName: "scan.tif" });
    expect(view.container.querySelector("img")).not.toBeNull();
    expect(tiffDecodings).toHaveLength(0);
  });
});

describe("ImageView marks and tools", () => {
  const annotations = [region, stroke, highlight, otherPage];

  it("shows page 1 regions and strokes only, never highlights or other pages", () => {
    const { view } = setUp({ annotations, tool: "erase" });
    expect([...view.container.querySelectorAll(".ann-region")].map((el) => (el as HTMLElement).title)).toEqual(["Region"]);
    expect(view.container.querySelectorAll(".paint-hit-box")).toHaveLength(1);
    expect(view.container.querySelector(".ann-rect")).toBeNull();
  });

  it("with Region, lets presses through old regions and draws a new region on page 1 from a drag", () => {
    const { props, view, frame, image } = setUp({ annotations });
    load(image(), 1200, 800);
    const old = view.container.querySelector<HTMLElement>(".ann-region")!;
    expect(old.style.pointerEvents).toBe("none");

    fire(old, pointer("pointerdown", 300, 200));
    fire(frame()!, pointer("pointermove", 600, 400));
    const band = view.container.querySelector<HTMLElement>(".annotation-layer > div:not(.ann-region)")!;
    expect(band.style.border).toBe("2px dashed #C97B7B");
    fire(frame()!, pointer("pointermove", 1500, 400));
    fire(frame()!, pointer("pointerup", 1500, 400));

    expect(props.onAnnotationClick).not.toHaveBeenCalled();
    expect(props.onCreate).toHaveBeenCalledOnce();
    const created = vi.mocked(props.onCreate).mock.calls[0]![0];
    expect(created).toMatchObject({
      type: "region",
      page: 1,
      filePath: "/pictures/photo.png",
      color: "#C97B7B",
      opacity: 1,
      note: "",
      region: { x: 0.25, y: 0.25, width: 1, height: 0.25 },
    });
    expect(created.createdAt).toBe(created.updatedAt);
  });

  it("with Region, a click creates nothing", () => {
    const { props, frame, image } = setUp();
    load(image(), 1200, 800);
    fire(frame()!, pointer("pointerdown", 300, 200));
    fire(frame()!, pointer("pointerup", 300, 200));
    expect(props.onCreate).not.toHaveBeenCalled();
  });

  it("with Erase, deletes the region or stroke clicked; with another tool, selects it", () => {
    const { props, view } = setUp({ annotations, tool: "erase" });
    const regionElement = view.container.querySelector<HTMLElement>(".ann-region")!;
    expect(regionElement.style.pointerEvents).toBe("");
    click(regionElement);
    click(view.container.querySelector(".paint-hit-box")!);
    expect(vi.mocked(props.onDelete).mock.calls.map(([deleted]) => deleted.id)).toEqual(["region-1", "stroke-1"]);

    fire(regionElement, new PointerEvent("pointerenter"));
    expect(props.onHoverAnnotation).toHaveBeenCalledWith("region-1");

    view.rerender(<ImageView {...props} tool="draw" activeAnnotationId="region-1" />);
    expect(view.container.querySelector(".ann-region")!.className).toBe("ann-region active");
    click(view.container.querySelector(".ann-region")!);
    expect(props.onAnnotationClick).toHaveBeenCalledWith(region);
  });

  it("with Draw, turns a finished stroke into a draw mark on page 1 with the colour handed back and the current opacity", () => {
    const { props, view, image } = setUp({ annotations, tool: "draw" });
    load(image(), 1200, 800);
    const canvas = view.container.querySelector<HTMLCanvasElement>(".paint-canvas.interactive")!;
    fire(canvas, pointer("pointerdown", 0, 0));
    fire(canvas, pointer("pointermove", 600, 400));
    fire(canvas, pointer("pointerup", 600, 400));
    expect(props.onCreate).toHaveBeenCalledOnce();
    expect(vi.mocked(props.onCreate).mock.calls[0]![0]).toMatchObject({
      type: "draw",
      page: 1,
      color: "#C97B7B",
      opacity: 0.6,
      stroke: { width: 0.0028, points: [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }] },
    });
  });
});
