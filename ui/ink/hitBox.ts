// Where a stroke answers the pointer while another tool than Draw is current: its bounds grown by its width, kept on the page.
import type { NormRect, Stroke } from "../store/annotation";
import { strokeBounds } from "./strokeBounds";

/**
 * The stroke width, a fraction of the page width, grows the box on both axes
 * alike. A stroke lying wholly off the page gets an empty box rather than a
 * negative one.
 */
export function strokeHitBox(stroke: Stroke): NormRect {
  const bounds = strokeBounds(stroke.points);
  const margin = stroke.width;
  const left = Math.max(0, bounds.x - margin);
  const top = Math.max(0, bounds.y - margin);
  const right = Math.min(1, bounds.x + bounds.width + margin);
  const bottom = Math.min(1, bounds.y + bounds.height + margin);
  return { x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

/** The percentages that place a page-fraction rectangle on the layer. */
export function percentPlacement(rect: NormRect): { left: string; top: string; width: string; height: string } {
  return {
    left: `${rect.x * 100}%`,
    top: `${rect.y * 100}%`,
    width: `${rect.width * 100}%`,
    height: `${rect.height * 100}%`,
  };
}
