import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PDFPageProxy } from "pdfjs-dist";
import type { HeadStart } from "./headStart";
import { PageRenderer, type TextLayerBuild, type TextLayerBuilder } from "./pageRenderer";

interface Deferred {
  promise: Promise<void>;
  resolve: () => void;
  reject: (error: Error) => void;
}

function deferred(): Deferred {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  promise.catch(() => {});
  return { promise, resolve, reject };
}

/** A letter-sized page whose renders and text builds complete when the test says. */
function fakePage() {
  const renders: (Deferred & { scale: number; cancelled: boolean })[] = [];
  const page = {
    getViewport: ({ scale }: { scale: number }) => ({ width: 612 * scale, height: 792 * scale, scale }),
    render: ({ viewport }: { viewport: { scale: number } }) => {
      const run = { ...deferred(), scale: viewport.scale, cancelled: false };
      renders.push(run);
      return {
        promise: run.promise,
        cancel: () => {
          run.cancelled = true;
          run.reject(new Error(`Rendering cancelled, page 1`));
        },
      };
    },
    cleanup: vi.fn(),
  };
  return { page: page as unknown as PDFPageProxy, renders, cleanup: page.cleanup };
}

let builds: (Deferred & { zoom: number; cancelled: boolean; container: HTMLElement; runs: string[] })[];
const buildTextLayer: TextLayerBuilder = (_page, container, viewport) => {
  const build = { ...deferred(), zoom: viewport.scale, cancelled: false, container, runs: ["Lorem", "ipsum"] };
  builds.push(build);
  return {
    render: () =>
      build.promise.then(() => {
        for (const run of build.runs) container.append(Object.assign(document.createElement("span"), { textContent: run }));
      }),
    cancel: () => {
      build.cancelled = true;
      build.reject(new Error("TextLayer task cancelled."));
    },
  } satisfies TextLayerBuild;
};

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
let canvas: HTMLCanvasElement;
let textLayer: HTMLElement;
let debug: string[];
let warnings: string[];

beforeEach(() => {
  builds = [];
  canvas = document.createElement("canvas");
  vi.spyOn(canvas, "getContext").mockReturnValue({} as CanvasRenderingContext2D);
  textLayer = document.createElement("div");
  debug = [];
  warnings = [];
  vi.spyOn(console, "debug").mockImplementation((...args) => void debug.push(args.join(" ")));
  vi.spyOn(console, "warn").mockImplementation((...args) => void warnings.push(args.join(" ")));
  vi.stubGlobal("devicePixelRatio", 2);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("PageRenderer", () => {
  it("draws at zoom × pixel ratio, then builds the text layer at the zoom", async () => {
    const { page, renders } = fakePage();
    const renderer = new PageRenderer({ canvas, textLayer }, 3, buildTextLayer);
    renderer.setSource(page, 1.25);
    const done = renderer.render();
    expect(renderer.state).toBe("running");
    expect([canvas.width, canvas.height]).toEqual([1530, 1980]);
    expect(renders[0].scale).toBe(2.5);
    expect(builds).toHaveLength(0);

    renders[0].resolve();
    await settle();
    expect(builds[0].zoom).toBe(1.25);
    builds[0].resolve();
    await done;
    expect(renderer.state).toBe("finished");
    expect(textLayer.textContent).toBe("Loremipsum");
    expect(debug).toContain("[kest] page 3 text layer rendered: 2 spans");
    expect(warnings).toEqual([]);
  });

  it("a cycle asked for its text first builds the text layer before drawing, and tells of it before the drawing starts", async () => {
    const { page, renders } = fakePage();
    const heard: Array<{ text: string; renders: number }> = [];
    let textFirst = true;
    const renderer = new PageRenderer({ canvas, textLayer }, 2, buildTextLayer, {
      textFirst: () => textFirst,
      onTextLayer: () => heard.push({ text: textLayer.textContent ?? "", renders: renders.length }),
    });
    renderer.setSource(page, 1);
    const done = renderer.render();
    expect(builds).toHaveLength(1);
    expect(renders).toHaveLength(0);
    builds[0].resolve();
    await settle();
    expect(heard).toEqual([{ text: "Loremipsum", renders: 0 }]);
    expect(renders).toHaveLength(1);
    expect(renderer.state).toBe("running");
    renders[0].resolve();
    await done;
    expect(renderer.state).toBe("finished");
    expect(debug).toContain("[kest] page 2 text layer rendered: 2 spans");

    // The next cycle, not asked, draws first again; its text layer is heard of too.
    textFirst = false;
    renderer.setSource(page, 2);
    const again = renderer.render();
    expect(builds).toHaveLength(1);
    renders[1].resolve();
    await settle();
    builds[1].resolve();
    await again;
    expect(heard).toHaveLength(2);
  });

  it("a zoom changed twice quickly cancels the first cycle and leaves one text layer at the final zoom", async () => {
    const { page, renders } = fakePage();
    const renderer = new PageRenderer({ canvas, textLayer }, 1, buildTextLayer);
    renderer.setSource(page, 1);
    const first = renderer.render();
    renders[0].resolve();
    await settle();
    builds[0].resolve();
    await first;

    renderer.setSource(page, 1.25);
    const second = renderer.render();
    renderer.setSource(page, 1.5);
    expect(renders[1].cancelled).toBe(true);
    const third = renderer.render();
    renders[2].resolve();
    await settle();
    // The old runs stay until the new raster is complete.
    expect(builds).toHaveLength(2);
    builds[1].resolve();
    await Promise.all([second, third]);

    expect(textLayer.querySelectorAll("span")).toHaveLength(2);
    expect(builds.map((b) => b.zoom)).toEqual([1, 1.5]);
    expect(debug).toContain("[kest] page render cancelled or errored: Rendering cancelled, page 1");
    expect(renderer.state).toBe("finished");
  });

  it("warns about a page without text, and stops without retrying after a failure", async () => {
    const { page, renders } = fakePage();
    const renderer = new PageRenderer({ canvas, textLayer }, 4, buildTextLayer);
    renderer.setSource(page, 1);
    const done = renderer.render();
    renders[0].resolve();
    await settle();
    builds[0].runs = [];
    builds[0].resolve();
    await done;
    expect(warnings).toEqual([
      "[kest] page 4 has 0 text spans — this PDF probably has no text layer (scanned image, etc.). Highlight tool can't work on this page.",
    ]);

    renderer.setSource(page, 2);
    const failed = renderer.render();
    renders[1].reject(new Error("Bad XRef entry"));
    await failed;
    expect(debug).toContain("[kest] page render cancelled or errored: Bad XRef entry");
    expect(renderer.state).toBe("finished");
  });

  it("releasing gives the canvas memory back, empties the text layer and cancels the work in flight", async () => {
    const { page, renders, cleanup } = fakePage();
    const renderer = new PageRenderer({ canvas, textLayer }, 1, buildTextLayer);
    renderer.setSource(page, 1);
    const done = renderer.render();
    renders[0].resolve();
    await settle();
    renderer.release();
    await done;
    expect(builds[0].cancelled).toBe(true);
    expect([canvas.width, canvas.height, renderer.hasRaster, renderer.state]).toEqual([0, 0, false, "initial"]);
    expect(textLayer.childNodes).toHaveLength(0);
    expect(cleanup).toHaveBeenCalled();
  });

  it("copies in a head start drawn for the page and zoom instead of drawing again, then builds the text layer", async () => {
    const { page, renders } = fakePage();
    const drawn = Object.assign(document.createElement("canvas"), { width: 1530, height: 1980 });
    const drawImage = vi.fn();
    vi.mocked(canvas.getContext).mockReturnValue({ drawImage } as unknown as CanvasRenderingContext2D);
    const headStart = { take: vi.fn(async () => drawn) } as unknown as HeadStart;
    const renderer = new PageRenderer({ canvas, textLayer }, 1, buildTextLayer);
    renderer.setSource(page, 1.25, headStart);
    const done = renderer.render();
    await settle();
    expect(headStart.take).toHaveBeenCalledWith(page, 1.25);
    expect(drawImage).toHaveBeenCalledWith(drawn, 0, 0);
    expect(drawn.width).toBe(0);
    expect(renders).toHaveLength(0);
    builds[0].resolve();
    await done;
    expect(textLayer.textContent).toBe("Loremipsum");

    // The next cycle, at another zoom, draws the page itself.
    renderer.setSource(page, 1.5);
    void renderer.render();
    expect(renders).toHaveLength(1);
  });

  it("draws the page itself when the head start no longer fits the raster (the screen's density changed)", async () => {
    const { page, renders } = fakePage();
    const drawn = Object.assign(document.createElement("canvas"), { width: 765, height: 990 });
    const drawImage = vi.fn();
    vi.mocked(canvas.getContext).mockReturnValue({ drawImage } as unknown as CanvasRenderingContext2D);
    const renderer = new PageRenderer({ canvas, textLayer }, 1, buildTextLayer);
    renderer.setSource(page, 1.25, { take: async () => drawn } as unknown as HeadStart);
    void renderer.render();
    await settle();
    expect(drawImage).not.toHaveBeenCalled();
    expect(drawn.width).toBe(0);
    expect(renders.map((r) => r.scale)).toEqual([2.5]);
  });

  it("without a drawing context shows the bare frame", async () => {
    vi.mocked(canvas.getContext).mockReturnValue(null);
    const { page, renders } = fakePage();
    const renderer = new PageRenderer({ canvas, textLayer }, 1, buildTextLayer);
    renderer.setSource(page, 1);
    await renderer.render();
    expect(renders).toHaveLength(0);
    expect(renderer.state).toBe("finished");
  });
});
