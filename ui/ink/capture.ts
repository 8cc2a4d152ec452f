// Turning pointer positions into page fractions, and a captured point list into a finished stroke.
import type { NormPoint, Stroke } from "../store/annotation";

export interface ScreenBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * A window position as fractions of the page box, not clamped: a captured
 * pointer beyond an edge gives values below 0 or above 1. A box with no area
 * cannot measure anything, so it gives null rather than infinite fractions.
 */
export function pointIn(box: ScreenBox, clientX: number, clientY: number): NormPoint | null {
  if (!(box.width > 0 && box.height > 0)) return null;
  return { x: (clientX - box.left) / box.width, y: (clientY - box.top) / box.height };
}

/** A press without movement is not a stroke: at least two points make one. */
export function finishedStroke(points: readonly NormPoint[], brushWidth: number): Stroke | null {
  return points.length >= 2 ? { points: [...points], width: brushWidth } : null;
}
