// The first page drawn as soon as it is known, before the pages are laid out
// and the page view asks for it; the page view copies the raster in. The other
// pages' sizes are learned once this drawing is done, so that they do not
// compete with it for the engine's worker.
import type { PDFPageProxy, RenderTask } from "pdfjs-dist";
import { storedAnnotationMode } from "./annotationAppearance";
import { rasterViewport } from "./rasterViewport";

export class HeadStart {
  private canvas: HTMLCanvasElement | null = document.createElement("canvas");
  private task: RenderTask | null = null;
  private readonly drawn: Promise<boolean>;

  constructor(
    readonly page: PDFPageProxy,
    readonly zoom: number,
  ) {
    const canvas = this.canvas!;
    const viewport = rasterViewport(page, zoom);
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    const context = canvas.getContext("2d");
    if (!context) {
      this.drawn = Promise.resolve(false);
      return;
    }
    this.task = page.render({
      canvas,
      canvasContext: context,
      viewport,
      background: "rgba(0,0,0,0)",
      annotationMode: storedAnnotationMode,
    });
    this.drawn = this.task.promise.then(
      () => true,
      () => false,
    );
  }

  /** Settles once the drawing has finished, failed or been stopped. */
  settled(): Promise<void> {
    return this.drawn.then(() => undefined);
  }

  /**
   * The finished raster of `page` at `zoom`, handed over once: the caller then
   * owns the canvas. Null when this head start is for another page or zoom (it
   * is then dropped), was already taken, or failed.
   */
  take(page: PDFPageProxy, zoom: number): Promise<HTMLCanvasElement | null> | null {
    if (!this.canvas || page !== this.page) return null;
    if (zoom !== this.zoom) {
      this.release();
      return null;
    }
    const canvas = this.canvas;
    this.canvas = null;
    return this.drawn.then((drawn) => {
      this.task = null;
      if (drawn) return canvas;
      freeCanvas(canvas);
      return null;
    });
  }

  /** Stops the drawing if it is still running and frees the raster unless it was taken. */
  release(): void {
    if (!this.canvas) return;
    this.task?.cancel();
    this.task = null;
    freeCanvas(this.canvas);
    this.canvas = null;
  }
}

/** A canvas keeps its backing store until it is resized; zero frees it at once. */
export function freeCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}
