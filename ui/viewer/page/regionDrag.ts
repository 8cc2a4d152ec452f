// The rectangle of a Region drag, and whether it is large enough to become a mark.
import type { NormPoint, NormRect } from "../../store/annotation";

export interface RegionDrag {
  start: NormPoint;
  current: NormPoint;
}

/** Smallest width and height, as fractions of the frame, of a region worth keeping. */
export const minRegionSize = 0.005;

/** The drag's rectangle, not clamped to the page. */
export function dragRect({ start, current }: RegionDrag): NormRect {
  return {
    x: Math.min(start.x, current.x),
    y: Math.min(start.y, current.y),
    width: Math.abs(current.x - start.x),
    height: Math.abs(current.y - start.y),
  };
}

/** The region a finished drag makes, or null for a click or a sliver. */
export function regionFromDrag(drag: RegionDrag): NormRect | null {
  const rect = dragRect(drag);
  return rect.width < minRegionSize || rect.height < minRegionSize ? null : rect;
}
