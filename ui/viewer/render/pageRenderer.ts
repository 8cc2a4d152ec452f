// Draws one PDF page into its canvas at the screen's density and builds its text layer; one cycle at a time.
import type { PageViewport, PDFPageProxy, RenderTask } from "pdfjs-dist";
import { storedAnnotationMode } from "./annotationAppearance";
import { freeCanvas, type HeadStart } from "./headStart";
import { rasterViewport } from "./rasterViewport";
import type { RenderTarget } from "./renderQueue";
import type { RenderState } from "./renderPlan";

/** A text-layer build in progress: fills its container with one run per text item. */
export interface TextLayerBuild {
  render(): Promise<unknown>;
  cancel(): void;
}

export type TextLayerBuilder = (page: PDFPageProxy, container: HTMLElement, viewport: PageViewport) => TextLayerBuild;

export interface PageSurfaces {
  canvas: HTMLCanvasElement;
  textLayer: HTMLElement;
}

/** What the page around the renderer asks of each cycle and hears from it. */
export interface RenderHooks {
  /**
   * Whether this cycle builds the text layer before the raster: a page gone to for a search
   * match places the match from its text layer, which then need not wait for the drawing.
   */
  textFirst?: () => boolean;
  /** Called as soon as a cycle's text layer is built, in the same task. */
  onTextLayer?: () => void;
}

/** The runs of a text layer; the engine may also nest runs in grouping spans. */
export function countTextRuns(textLayer: Element): number {
  return textLayer.querySelectorAll("span:not(.markedContent)").length;
}

export class PageRenderer implements RenderTarget {
  state: RenderState = "initial";
  hasRaster = false;
  pixels = 0;

  private page: PDFPageProxy | null = null;
  private zoom = 0;
  private appearance = 0;
  // Every new cycle, cancellation and release takes a new number; a cycle whose
  // number is no longer current does nothing more when its awaits return.
  private cycle = 0;
  private task: RenderTask | null = null;
  private builder: TextLayerBuild | null = null;
  private headStart: HeadStart | null = null;

  constructor(
    private readonly surfaces: PageSurfaces,
    private readonly pageNumber: number,
    private readonly buildTextLayer: TextLayerBuilder,
    private readonly hooks: RenderHooks = {},
  ) {}

  /**
   * The page handle and zoom to draw; a change outdates whatever is drawn or
   * being drawn. A head start drawn for them is copied in by the next cycle
   * instead of drawing the page again. A new `appearance` (the document's own
   * annotations shown or hidden anew) draws the page again too.
   */
  setSource(page: PDFPageProxy, zoom: number, headStart: HeadStart | null = null, appearance = 0): void {
    if (page === this.page && zoom === this.zoom && appearance === this.appearance) return;
    this.supersede();
    this.page = page;
    this.zoom = zoom;
    this.appearance = appearance;
    this.headStart = headStart;
  }

  cancel(): void {
    this.supersede();
  }

  release(): void {
    this.supersede();
    freeCanvas(this.surfaces.canvas);
    this.surfaces.textLayer.replaceChildren();
    this.hasRaster = false;
    this.pixels = 0;
    this.page?.cleanup();
  }

  async render(): Promise<void> {
    const page = this.page;
    if (!page) return;
    const cycle = ++this.cycle;
    const { canvas, textLayer } = this.surfaces;
    this.state = "running";

    const viewport = rasterViewport(page, this.zoom);
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    this.hasRaster = true;
    this.pixels = canvas.width * canvas.height;

    const context = canvas.getContext("2d");
    if (!context) {
      this.state = "finished";
      return;
    }

    const early = this.headStart?.take(page, this.zoom) ?? null;
    this.headStart = null;
    const textFirst = this.hooks.textFirst?.() ?? false;
    try {
      if (textFirst && !(await this.buildText(page, cycle))) return;
      const drawn = early && (await early);
      // The screen's density may have changed since the head start was drawn.
      const fits = drawn !== null && drawn.width === canvas.width && drawn.height === canvas.height;
      if (fits && cycle === this.cycle) context.drawImage(drawn, 0, 0);
      if (drawn) freeCanvas(drawn);
      if (cycle !== this.cycle) return;
      if (!fits) {
        this.task = page.render({
          canvas,
          canvasContext: context,
          viewport,
          background: "rgba(0,0,0,0)",
          annotationMode: storedAnnotationMode,
        });
        await this.task.promise;
        if (cycle !== this.cycle) return;
        this.task = null;
      }
      if (!textFirst && !(await this.buildText(page, cycle))) return;

      const runs = countTextRuns(textLayer);
      console.debug(`[kest] page ${this.pageNumber} text layer rendered: ${runs} spans`);
      if (runs === 0) {
        console.warn(
          `[kest] page ${this.pageNumber} has 0 text spans — this PDF probably has no text layer (scanned image, etc.). Highlight tool can't work on this page.`,
        );
      }
      this.state = "finished";
    } catch (error) {
      console.debug("[kest] page render cancelled or errored:", error instanceof Error ? error.message : error);
      // A failure that nobody caused by superseding the cycle is not retried.
      if (cycle === this.cycle) {
        this.task = null;
        this.builder = null;
        this.state = "finished";
      }
    }
  }

  /** Builds the text layer anew; false when the cycle was superseded meanwhile. */
  private async buildText(page: PDFPageProxy, cycle: number): Promise<boolean> {
    const { textLayer } = this.surfaces;
    textLayer.replaceChildren();
    this.builder = this.buildTextLayer(page, textLayer, page.getViewport({ scale: this.zoom }));
    await this.builder.render();
    if (cycle !== this.cycle) return false;
    this.builder = null;
    this.hooks.onTextLayer?.();
    return true;
  }

  private supersede(): void {
    this.cycle += 1;
    this.task?.cancel();
    this.task = null;
    try {
      this.builder?.cancel();
    } catch {
      // Cancelling a finished builder may throw; there is nothing left to stop.
    }
    this.builder = null;
    this.state = "initial";
  }
}
