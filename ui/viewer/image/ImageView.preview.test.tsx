// The image viewer with a screen-sized preview: painted first at the full picture's size, the full
// resolution asked for only once the preview has settled and the zoom needs more pixels, decoded
// off the page's thread (or, when that fails, by the web view), and the preview kept until the
// full picture is decoded.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { click, fire, mount } from "../../chrome/testing/mount";
import { ImageView } from "./ImageView";
import type { OffThreadPicture } from "./full/useOffThreadPicture";
import type { PreviewState } from "./preview/usePngPreview";
import { imageViewInputs } from "./testing/imageViewInputs";

const preview = vi.hoisted(() => ({ state: { status: "pending" } as PreviewState }));
vi.mock("./preview/usePngPreview", () => ({ usePngPreview: () => preview.state }));
const offThread = vi.hoisted(() => ({ state: { status: "failed" } as OffThreadPicture }));
vi.mock("./full/useOffThreadPicture", () => ({
  useOffThreadPicture: (_bytes: Uint8Array, _name: string, wanted: boolean) => (wanted ? offThread.state : { status: "idle" }),
}));

function ready(width: number, height: number, previewWidth: number, previewHeight: number): PreviewState {
  const pixels = { width: previewWidth, height: previewHeight, data: new Uint8ClampedArray(0) } as unknown as ImageData;
  return { status: "ready", preview: { width, height, pixels } };
}

function setUp() {
  const props = imageViewInputs();
  const view = mount(<ImageView {...props} />);
  const frame = () => view.container.querySelector<HTMLElement>(".page-frame")!;
  const image = () => view.container.querySelector("img");
  const canvas = () => view.container.querySelector<HTMLCanvasElement>(".picture-preview");
  const full = () => view.container.querySelector<HTMLCanvasElement>(".picture-full");
  const button = (name: string) => view.container.querySelector<HTMLElement>(`button[aria-label="${name}"]`)!;
  return { view, frame, image, canvas, full, button };
}

async function loadAndDecode(image: HTMLImageElement, width: number, height: number) {
  Object.defineProperty(image, "naturalWidth", { configurable: true, value: width });
  Object.defineProperty(image, "naturalHeight", { configurable: true, value: height });
  let decoded!: () => void;
  image.decode = () => new Promise<void>((resolve) => (decoded = resolve));
  fire(image, new Event("load"));
  return async () => {
    await act(async () => decoded());
  };
}

beforeEach(() => {
  offThread.state = { status: "failed" };
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 1200, 800));
  Object.defineProperty(window, "devicePixelRatio", { configurable: true, value: 1 });
});

afterEach(() => vi.restoreAllMocks());

describe("ImageView with a preview", () => {
  it("waits for the preview before asking the web view for the full picture", () => {
    preview.state = { status: "pending" };
    const { image, canvas } = setUp();
    expect(image()).toBeNull();
    expect(canvas()).toBeNull();
  });

  it("paints the preview over a frame of the full size, and keeps it until the full picture is decoded", async () => {
    preview.state = ready(8000, 4000, 2000, 1000);
    const { frame, image, canvas } = setUp();
    expect([frame().style.width, frame().style.height]).toEqual(["8000px", "4000px"]);
    expect([canvas()!.width, canvas()!.height]).toEqual([2000, 1000]);
    // At 100% the frame shows four times the preview's pixels: the full resolution is needed.
    expect(image()!.getAttribute("decoding")).toBe("async");

    // Not painted while the web view decodes it: painting would decode it on the page's thread.
    expect(image()!.classList.contains("picture-decoding")).toBe(true);
    const decode = await loadAndDecode(image()!, 8000, 4000);
    expect(canvas()).not.toBeNull();
    await decode();
    expect(canvas()).toBeNull();
    expect(image()!.classList.contains("picture-decoding")).toBe(false);
    expect(frame().style.width).toBe("8000px");
  });

  it("decodes the full picture off the page's thread, keeping the preview until it is ready, without the web view", () => {
    preview.state = ready(8000, 4000, 2000, 1000);
    offThread.state = { status: "decoding" };
    const props = imageViewInputs({ onShown: vi.fn() });
    const view = mount(<ImageView {...props} />);
    const query = (css: string) => view.container.querySelector<HTMLCanvasElement>(css);
    expect(query(".picture-preview")).not.toBeNull();
    expect(query(".picture-full")).toBeNull();
    expect(props.onShown).not.toHaveBeenCalled();

    const bitmap = { width: 8000, height: 4000 };
    offThread.state = { status: "ready", bitmap: bitmap as ImageBitmap };
    view.rerender(<ImageView {...props} />);
    // Handing the bitmap to the canvas empties it; later renders keep the canvas's size.
    Object.assign(bitmap, { width: 0, height: 0 });
    view.rerender(<ImageView {...props} />);
    expect(query(".picture-preview")).toBeNull();
    expect([query(".picture-full")!.width, query(".picture-full")!.height]).toEqual([8000, 4000]);
    expect(query(".picture-full")!.getAttribute("aria-label")).toBe("photo.png");
    expect(view.container.querySelector("img")).toBeNull();
    expect(props.onShown).toHaveBeenCalled();
  });

  it("asks for the full picture only when the zoom shows more pixels than the preview has, then keeps it", () => {
    preview.state = ready(1600, 1000, 1600, 1000);
    const { image, canvas, button } = setUp();
    expect(canvas()).not.toBeNull();
    expect(image()).toBeNull();
    click(button("Zoom in"));
    expect(image()).not.toBeNull();
    click(button("Zoom out"));
    click(button("Zoom out"));
    expect(image()).not.toBeNull();
  });

  it("shows the full picture at once when there is no preview to wait for", () => {
    for (const state of [{ status: "none" }, { status: "failed" }] as PreviewState[]) {
      preview.state = state;
      const { view, image, canvas } = setUp();
      expect(image(), state.status).not.toBeNull();
      expect(canvas(), state.status).toBeNull();
      view.container.remove();
    }
  });
});
