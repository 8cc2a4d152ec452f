// Whether an annotation's mark is already among a file's marks: same id, or same kind, page and geometry.
import type { Annotation, NormRect } from "../store/annotation";

// Geometry that went out as PDF numbers comes back rounded; a hair's breadth is the same place.
const tolerance = 0.002;

function near(a: number, b: number): boolean {
  return Math.abs(a - b) <= tolerance;
}

function sameRect(a: NormRect, b: NormRect): boolean {
  return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height);
}

export function sameGeometry(a: Annotation, b: Annotation): boolean {
  if (a.type !== b.type || a.page !== b.page) return false;
  if (a.type === "region") return !!a.region && !!b.region && sameRect(a.region, b.region);
  if (a.type === "highlight") {
    const ra = a.rects ?? [];
    const rb = b.rects ?? [];
    return ra.length === rb.length && ra.every((rect, i) => sameRect(rect, rb[i]!));
  }
  const pa = a.stroke?.points ?? [];
  const pb = b.stroke?.points ?? [];
  return pa.length === pb.length && pa.every((p, i) => near(p.x, pb[i]!.x) && near(p.y, pb[i]!.y));
}

/** The mark among `marks` that `candidate` stands for, if any. */
export function findSameMark(candidate: Annotation, marks: Annotation[]): Annotation | undefined {
  return marks.find((mark) => mark.id === candidate.id) ?? marks.find((mark) => sameGeometry(candidate, mark));
}
