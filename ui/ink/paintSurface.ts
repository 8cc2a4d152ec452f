// Keeps a page's ink on its canvas: committed marks are painted only when they, the size or the emphasis change, and a stroke being drawn is repainted over a snapshot of them.
import { defaultOpacity, type Annotation, type NormPoint } from "../store/annotation";
import { backingStore, inkPixelRect, unionRect, type BackingStore, type PixelRect } from "./backingStore";
import { drawStroke, lineWidthPx } from "./drawStroke";

export interface InkScene {
  /** The page box in CSS pixels. */
  width: number;
  height: number;
  /** Freehand marks of the page, drawn in list order. */
  marks: readonly Annotation[];
  hoveredId: string | null;
  activeId: string | null;
}

export interface LiveStroke {
  points: readonly NormPoint[];
  width: number;
  color: string;
  opacity: number;
}

interface PaintedScene {
  store: BackingStore;
  width: number;
  height: number;
  marks: readonly Annotation[];
  emphasis: string;
}

/**
 * A layer with no ink holds no pixels: over a picture of many megapixels a
 * transparent backing store the picture's size would cost hundreds of MiB.
 */
const noInk: BackingStore = { ratio: 1, width: 0, height: 0 };

const sameItems = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((item, i) => item === b[i]);

// Hovering a mark of another page must not repaint this one.
const emphasisKey = ({ marks, hoveredId, activeId }: InkScene) =>
  [hoveredId, activeId].map((id) => (id !== null && marks.some((mark) => mark.id === id) ? id : "")).join("\n");

export class PaintSurface {
  readonly #canvas: HTMLCanvasElement;
  readonly #makeCanvas: () => HTMLCanvasElement;
  #painted: PaintedScene | null = null;
  /** A copy of the committed ink, taken when a stroke starts and dropped when it ends. */
  #snapshot: HTMLCanvasElement | null = null;
  #snapshotTaken = false;
  /** The device pixels the live stroke covered when last drawn. */
  #liveRect: PixelRect | null = null;
  /** Whether the last painting of the committed marks drew any stroke. */
  #committedInk = false;

  constructor(canvas: HTMLCanvasElement, makeCanvas: () => HTMLCanvasElement = () => document.createElement("canvas")) {
    this.#canvas = canvas;
    this.#makeCanvas = makeCanvas;
  }

  /** Brings the canvas up to date with `scene` and the stroke being drawn, if any. */
  paint(scene: InkScene, live: LiveStroke | null, deviceRatio: number): void {
    const canvas = this.#canvas;
    const drawing = live !== null && live.points.length > 0;
    const inked = drawing || scene.marks.some((mark) => mark.stroke);
    const store = inked ? backingStore(scene.width, scene.height, deviceRatio) : noInk;
    const resized = canvas.width !== store.width || canvas.height !== store.height;
    // Setting a canvas's size clears it, even to the size it has.
    if (resized) {
      canvas.width = store.width;
      canvas.height = store.height;
    }
    const context = canvas.getContext("2d");
    if (!context) return;

    const emphasis = emphasisKey(scene);
    const painted = this.#painted;
    const committedChanged =
      resized ||
      !painted ||
      painted.store.ratio !== store.ratio ||
      painted.width !== scene.width ||
      painted.height !== scene.height ||
      painted.emphasis !== emphasis ||
      !sameItems(painted.marks, scene.marks);
    if (committedChanged) {
      this.#paintCommitted(context, scene, store);
      this.#painted = { store, width: scene.width, height: scene.height, marks: scene.marks, emphasis };
      this.#snapshotTaken = false;
      this.#liveRect = null;
    }

    if (drawing) this.#paintLive(context, scene, live, store);
    else this.#endLive(context, scene, store);
  }

  /** Frees the snapshot's memory; the canvas itself belongs to the caller. */
  release(): void {
    this.#dropSnapshot();
    this.#snapshot = null;
  }

  #paintCommitted(context: CanvasRenderingContext2D, scene: InkScene, store: BackingStore): void {
    // Cleared in device pixels, so no partly covered edge column keeps old ink.
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, store.width, store.height);
    context.setTransform(store.ratio, 0, 0, store.ratio, 0, 0);
    context.lineCap = "round";
    context.lineJoin = "round";
    this.#committedInk = false;
    for (const mark of scene.marks) {
      if (!mark.stroke) continue;
      this.#committedInk = true;
      const opacity = Number.isFinite(mark.opacity) ? mark.opacity : defaultOpacity("draw");
      const emphasised = mark.id === scene.hoveredId || mark.id === scene.activeId;
      drawStroke(context, mark.stroke, mark.color, opacity, scene.width, scene.height, emphasised);
    }
  }

  #paintLive(context: CanvasRenderingContext2D, scene: InkScene, live: LiveStroke, store: BackingStore): void {
    const stroke = { points: live.points, width: live.width };
    const rect = inkPixelRect(live.points, lineWidthPx(stroke, scene.width), scene, store);
    // Over a page without committed ink there is nothing to copy back: clearing is enough.
    if (!this.#snapshotTaken && this.#committedInk) this.#snapshotTaken = this.#takeSnapshot(store);
    // The previous frame's live ink is covered by its own rectangle; the new one may reach further.
    const stale = unionRect(this.#liveRect, rect);
    if (stale) this.#restore(context, stale, scene, store);
    context.setTransform(store.ratio, 0, 0, store.ratio, 0, 0);
    drawStroke(context, stroke, live.color, live.opacity, scene.width, scene.height, false);
    this.#liveRect = rect;
  }

  #endLive(context: CanvasRenderingContext2D, scene: InkScene, store: BackingStore): void {
    if (this.#liveRect) this.#restore(context, this.#liveRect, scene, store);
    this.#liveRect = null;
    this.#dropSnapshot();
  }

  #takeSnapshot(store: BackingStore): boolean {
    const snapshot = (this.#snapshot ??= this.#makeCanvas());
    snapshot.width = store.width;
    snapshot.height = store.height;
    const context = snapshot.getContext("2d");
    if (!context) return false;
    context.drawImage(this.#canvas, 0, 0);
    return true;
  }

  /** Puts the committed ink back over `rect`: copied from the snapshot, or repainted whole without one. */
  #restore(context: CanvasRenderingContext2D, rect: PixelRect, scene: InkScene, store: BackingStore): void {
    if (!this.#committedInk) {
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(rect.x, rect.y, rect.width, rect.height);
      return;
    }
    if (!this.#snapshotTaken || !this.#snapshot) {
      this.#paintCommitted(context, scene, store);
      return;
    }
    // A one-to-one copy at whole pixels onto cleared pixels reproduces them exactly.
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.globalAlpha = 1;
    context.clearRect(rect.x, rect.y, rect.width, rect.height);
    context.drawImage(this.#snapshot, rect.x, rect.y, rect.width, rect.height, rect.x, rect.y, rect.width, rect.height);
  }

  #dropSnapshot(): void {
    if (this.#snapshot && this.#snapshot.width > 0) {
      this.#snapshot.width = 0;
      this.#snapshot.height = 0;
    }
    this.#snapshotTaken = false;
  }
}
