// The smallest axis-aligned rectangle holding a stroke's points, in page fractions.
import type { NormPoint, NormRect } from "../store/annotation";

/** An empty list has the empty rectangle at the origin. */
export function strokeBounds(points: readonly NormPoint[]): NormRect {
  if (points.length === 0) return { x: 0, y: 0, width: 0, height: 0 };
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const { x, y } of points) {
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  return { x: left, y: top, width: right - left, height: bottom - top };
}
