// After a reload, marks whose stored content did not change keep the objects
// already on screen, so views that compare by identity redraw only what changed.
import type { Annotation, NormRect, Stroke } from "../store";

function sameRect(a: NormRect, b: NormRect): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

function sameRects(a: NormRect[] | undefined, b: NormRect[] | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.length === b.length && a.every((rect, index) => sameRect(rect, b[index]!));
}

function sameRegion(a: NormRect | undefined, b: NormRect | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return sameRect(a, b);
}

function sameStroke(a: Stroke | undefined, b: Stroke | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return (
    a.width === b.width &&
    a.points.length === b.points.length &&
    a.points.every((point, index) => point.x === b.points[index]!.x && point.y === b.points[index]!.y)
  );
}

export function sameAnnotation(a: Annotation, b: Annotation): boolean {
  return (
    a.id === b.id &&
    a.filePath === b.filePath &&
    a.page === b.page &&
    a.type === b.type &&
    a.color === b.color &&
    a.note === b.note &&
    a.selectedText === b.selectedText &&
    Object.is(a.opacity, b.opacity) &&
    a.createdAt === b.createdAt &&
    a.updatedAt === b.updatedAt &&
    sameRects(a.rects, b.rects) &&
    sameRegion(a.region, b.region) &&
    sameStroke(a.stroke, b.stroke)
  );
}

/** `next`, with each mark equal to one in `previous` replaced by that one; `previous` itself when nothing changed. */
export function keepUnchanged(previous: Annotation[], next: Annotation[]): Annotation[] {
  const byId = new Map(previous.map((annotation) => [annotation.id, annotation]));
  let changed = previous.length !== next.length;
  const kept = next.map((annotation, index) => {
    const old = byId.get(annotation.id);
    if (old === undefined || !sameAnnotation(old, annotation)) {
      changed = true;
      return annotation;
    }
    if (previous[index] !== old) changed = true;
    return old;
  });
  return changed ? kept : previous;
}
