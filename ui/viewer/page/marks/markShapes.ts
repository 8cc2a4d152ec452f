// A page's highlights and regions as shapes in drawing order, where its strokes answer the pointer, and which mark lies under a point.
import type { Annotation, NormPoint, NormRect } from "../../../store/annotation";
import { strokeHitBox } from "../../../ink/hitBox";

export interface MarkShape {
  mark: Annotation;
  kind: "highlight" | "region";
  rect: NormRect;
}

/**
 * Highlight rectangles first and regions over them, each kind in the order of
 * the marks; a highlight without rectangles or a region without its box is left out.
 */
export function markShapes(marks: readonly Annotation[]): MarkShape[] {
  const shapes: MarkShape[] = [];
  for (const mark of marks) {
    if (mark.type !== "highlight" || !mark.rects) continue;
    for (const rect of mark.rects) shapes.push({ mark, kind: "highlight", rect });
  }
  for (const mark of marks) {
    if (mark.type === "region" && mark.region) shapes.push({ mark, kind: "region", rect: mark.region });
  }
  return shapes;
}

/** Where each stroke answers the pointer (its bounds grown by its width, kept on the page), newer strokes later. */
export function strokeTargets(marks: readonly Annotation[]): { mark: Annotation; rect: NormRect }[] {
  return marks.flatMap((mark) => {
    if (mark.type !== "draw" || !mark.stroke) return [];
    const rect = strokeHitBox(mark.stroke);
    // A stroke lying wholly off the page answers nowhere.
    return rect.width > 0 && rect.height > 0 ? [{ mark, rect }] : [];
  });
}

function contains(rect: NormRect, point: NormPoint): boolean {
  const left = Math.min(rect.x, rect.x + rect.width);
  const top = Math.min(rect.y, rect.y + rect.height);
  return point.x >= left && point.x <= left + Math.abs(rect.width) && point.y >= top && point.y <= top + Math.abs(rect.height);
}

/** The mark drawn topmost at `point` (the last shape containing it), or null. A region takes the pointer over its whole box. */
export function markAt(shapes: readonly { mark: Annotation; rect: NormRect }[], point: NormPoint): Annotation | null {
  for (let i = shapes.length - 1; i >= 0; i--) {
    if (contains(shapes[i].rect, point)) return shapes[i].mark;
  }
  return null;
}

/** What the pointer's tooltip says over a mark. */
export function markTooltip(mark: Annotation): string {
  if (mark.type === "highlight") return mark.note || mark.selectedText || "Highlight";
  if (mark.type === "draw") return mark.note || "Paint mark";
  return mark.note || "Region";
}
