// Paints a page's highlights and regions into one canvas: fills, borders, the emphasis of active marks and of the mark about to be erased.
import type { MarkShape } from "./markShapes";

export interface MarkPaint {
  /** The frame's size in CSS pixels and the device pixels per CSS pixel of the canvas. */
  width: number;
  height: number;
  ratio: number;
  /** Marks drawn with the solid emphasis: the hovered and the selected one. */
  isActive: (id: string) => boolean;
  /** The mark under the pointer while erasing: half opacity and a dashed emphasis. */
  erasingId: string | null;
  accent: string;
}

/** Region borders and emphasis outlines, in CSS pixels. */
const BORDER = 2;
const OUTLINE = 2;
const OUTLINE_OFFSET = 2;
const DASH = [4, 3];

export function drawMarks(context: CanvasRenderingContext2D, shapes: readonly MarkShape[], paint: MarkPaint) {
  const { width, height, ratio } = paint;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, context.canvas.width, context.canvas.height);
  context.setTransform(ratio, 0, 0, ratio, 0, 0);

  for (const { mark, kind, rect } of shapes) {
    const x = rect.x * width;
    const y = rect.y * height;
    const w = rect.width * width;
    const h = rect.height * height;
    const erasing = mark.id === paint.erasingId;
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
    if (erasing || paint.isActive(mark.id)) {
      // The outline stands clear of the mark by its offset, as CSS draws an outline.
      const grow = OUTLINE_OFFSET + OUTLINE / 2;
      context.globalAlpha = 1;
      context.strokeStyle = paint.accent;
      context.lineWidth = OUTLINE;
      context.setLineDash(erasing ? DASH : []);
      context.strokeRect(x - grow, y - grow, w + 2 * grow, h + 2 * grow);
    }
  }
  context.globalAlpha = 1;
  context.setLineDash([]);
}
