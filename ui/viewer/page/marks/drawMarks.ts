// Paints a page's highlights and regions into one canvas: fills, borders, the emphasis of active marks and of the mark about to be erased.
import type { NormRect } from "../../../store/annotation";
import type { MarkShape } from "./markShapes";

export interface MarkPaint {
  /** The frame's size in CSS pixels and the device pixels per CSS pixel of the canvas. */
  width: number;
  height: number;
  ratio: number;
  /** Marks drawn with the solid emphasis: the hovered and the selected one. */
  hoveredId: string | null;
  activeId: string | null;
  /** The mark under the pointer while erasing: half opacity and a dashed emphasis. */
  erasingId: string | null;
  accent: string;
}

/** Region borders and emphasis outlines, in CSS pixels. */
const BORDER = 2;
const OUTLINE = 2;
const OUTLINE_OFFSET = 2;
const DASH = [4, 3];
/** How far an outline reaches beyond its mark, antialiasing included. */
const REACH = OUTLINE_OFFSET + OUTLINE + 1;

export type Emphasis = "erasing" | "active" | null;

export function emphasisOf(id: string, paint: MarkPaint): Emphasis {
  if (id === paint.erasingId) return "erasing";
  return id === paint.hoveredId || id === paint.activeId ? "active" : null;
}

/** Clears the whole canvas and draws every shape. */
export function drawMarks(context: CanvasRenderingContext2D, shapes: readonly MarkShape[], paint: MarkPaint) {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, context.canvas.width, context.canvas.height);
  context.setTransform(paint.ratio, 0, 0, paint.ratio, 0, 0);
  drawShapes(context, shapes, paint);
  context.globalAlpha = 1;
  context.setLineDash([]);
}

/** Draws `shapes` in order over what the canvas holds, in CSS pixels scaled by the transform in force. */
export function drawShapes(context: CanvasRenderingContext2D, shapes: readonly MarkShape[], paint: MarkPaint) {
  const { width, height } = paint;
  for (const { mark, kind, rect } of shapes) {
    const x = rect.x * width;
    const y = rect.y * height;
    const w = rect.width * width;
    const h = rect.height * height;
    const emphasis = emphasisOf(mark.id, paint);
    const erasing = emphasis === "erasing";
    if (kind === "highlight") {
      context.globalAlpha = erasing ? 0.5 : mark.opacity;
      context.fillStyle = mark.color;
      context.fillRect(x, y, w, h);
    } else {
      // The border lies inside the box, as a 2 px border of a box sized to the region would.
      context.globalAlpha = erasing ? 0.5 : 1;
      context.strokeStyle = mark.color;
      context.lineWidth = BORDER;
      context.setLineDash([]);
      context.strokeRect(x + BORDER / 2, y + BORDER / 2, Math.max(0, w - BORDER), Math.max(0, h - BORDER));
    }
    if (emphasis) {
      // The outline stands clear of the mark by its offset, as CSS draws an outline.
      const grow = OUTLINE_OFFSET + OUTLINE / 2;
      context.globalAlpha = 1;
      context.strokeStyle = paint.accent;
      context.lineWidth = OUTLINE;
      context.setLineDash(erasing ? DASH : []);
      context.strokeRect(x - grow, y - grow, w + 2 * grow, h + 2 * grow);
    }
  }
}

/** The box, in CSS pixels of a `width` × `height` frame, outside which a shape never colours a pixel, whatever its emphasis. */
export function shapeReach(rect: NormRect, width: number, height: number): NormRect {
  const left = Math.min(rect.x, rect.x + rect.width) * width;
  const top = Math.min(rect.y, rect.y + rect.height) * height;
  return {
    x: left - REACH,
    y: top - REACH,
    width: Math.abs(rect.width) * width + 2 * REACH,
    height: Math.abs(rect.height) * height + 2 * REACH,
  };
}
