// Keeps a page's marks canvas up to date by repainting only where marks came, went or changed their emphasis.
import type { Annotation } from "../../../store/annotation";
import { backingStore } from "../../../ink/backingStore";
import { drawMarks, drawShapes, emphasisOf, shapeReach, type MarkPaint } from "./drawMarks";
import type { MarkShape } from "./markShapes";

/** What the layer shows: the frame's size in CSS pixels, the screen's density, the emphasis and the accent colour. */
export type MarkScene = Omit<MarkPaint, "ratio"> & { deviceRatio: number };

/** Whole device pixels of the canvas. */
interface PixelBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface Painted {
  shapes: readonly MarkShape[];
  paint: MarkPaint;
}

/** Past this many separate areas to repaint, one box around them all is repainted instead. */
const MAX_AREAS = 8;
/** Past this share of the canvas, the whole of it is repainted: cheaper than testing every shape against the areas. */
const WHOLE_SHARE = 0.5;

const overlaps = (a: PixelBox, b: PixelBox) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

function enclose(boxes: readonly PixelBox[]): PixelBox {
  return {
    left: Math.min(...boxes.map((box) => box.left)),
    top: Math.min(...boxes.map((box) => box.top)),
    right: Math.max(...boxes.map((box) => box.right)),
    bottom: Math.max(...boxes.map((box) => box.bottom)),
  };
}

const area = (box: PixelBox) => (box.right - box.left) * (box.bottom - box.top);

/**
 * The web view repaints every layer under whatever part of a canvas was drawn
 * on: a whole-page redraw for one new mark made the page's raster, text and
 * ink be painted again, tens of milliseconds at thousands of marks. Only the
 * pixels of marks that changed are cleared and drawn again (with every mark
 * that reaches into them, clipped, so translucent fills are not laid twice).
 */
export class MarksPainter {
  #painted: Painted | null = null;

  paint(canvas: HTMLCanvasElement, shapes: readonly MarkShape[], scene: MarkScene): void {
    // No backing store for a page without marks: many pages are laid out at once.
    const store = shapes.length === 0 ? { ratio: 1, width: 0, height: 0 } : backingStore(scene.width, scene.height, scene.deviceRatio);
    const { deviceRatio, ...rest } = scene;
    const paint: MarkPaint = { ...rest, ratio: store.ratio };
    const previous = this.#painted;
    let whole =
      !previous ||
      previous.paint.width !== paint.width ||
      previous.paint.height !== paint.height ||
      previous.paint.ratio !== paint.ratio ||
      previous.paint.accent !== paint.accent;
    // Setting a canvas's size clears it, even to the size it has.
    if (canvas.width !== store.width || canvas.height !== store.height) {
      canvas.width = store.width;
      canvas.height = store.height;
      whole = true;
    }
    this.#painted = { shapes, paint };
    if (shapes.length === 0) return;
    const context = canvas.getContext("2d");
    if (!context) return;
    if (whole) return drawMarks(context, shapes, paint);

    let boxes = this.#changedBoxes(previous!, shapes, paint, store);
    if (boxes.length === 0) return;
    if (boxes.length > MAX_AREAS) boxes = [enclose(boxes)];
    if (boxes.reduce((sum, box) => sum + area(box), 0) > WHOLE_SHARE * store.width * store.height) {
      return drawMarks(context, shapes, paint);
    }
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.beginPath();
    for (const box of boxes) {
      const [x, y, w, h] = [box.left, box.top, box.right - box.left, box.bottom - box.top];
      context.clearRect(x, y, w, h);
      context.rect(x, y, w, h);
    }
    // Whole-pixel edges: no pixel at the border is partly cleared or partly drawn.
    context.clip();
    context.setTransform(paint.ratio, 0, 0, paint.ratio, 0, 0);
    const reaching = shapes.filter((shape) => {
      const reach = this.#pixels(shape, paint, store);
      return reach !== null && boxes.some((box) => overlaps(reach, box));
    });
    drawShapes(context, reaching, paint);
    context.restore();
  }

  /** The device pixels a shape may colour, clipped to the canvas; null when none of them lies on it. */
  #pixels(shape: MarkShape, paint: MarkPaint, store: { width: number; height: number }): PixelBox | null {
    const reach = shapeReach(shape.rect, paint.width, paint.height);
    const box = {
      left: Math.max(0, Math.floor(reach.x * paint.ratio)),
      top: Math.max(0, Math.floor(reach.y * paint.ratio)),
      right: Math.min(store.width, Math.ceil((reach.x + reach.width) * paint.ratio)),
      bottom: Math.min(store.height, Math.ceil((reach.y + reach.height) * paint.ratio)),
    };
    return box.right > box.left && box.bottom > box.top ? box : null;
  }

  /** Where marks were removed, added, or changed their emphasis since the last painting. */
  #changedBoxes(previous: Painted, shapes: readonly MarkShape[], paint: MarkPaint, store: { width: number; height: number }): PixelBox[] {
    const before = new Set<Annotation>(previous.shapes.map((shape) => shape.mark));
    const now = new Set<Annotation>(shapes.map((shape) => shape.mark));
    const restyled = (id: string) => emphasisOf(id, previous.paint) !== emphasisOf(id, paint);
    const boxes: PixelBox[] = [];
    const add = (shape: MarkShape) => {
      const box = this.#pixels(shape, paint, store);
      if (box) boxes.push(box);
    };
    for (const shape of previous.shapes) if (!now.has(shape.mark) || restyled(shape.mark.id)) add(shape);
    for (const shape of shapes) if (!before.has(shape.mark) || restyled(shape.mark.id)) add(shape);
    return boxes;
  }
}
