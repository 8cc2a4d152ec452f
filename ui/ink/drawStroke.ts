// Paints one freehand stroke on a 2-D surface measured in CSS pixels of the page box.
import type { NormPoint } from "../store/annotation";
import { strokePath, tracePath, type PathSink } from "./strokePath";

/** A stored stroke, or the one being drawn. */
export interface StrokeLine {
  readonly points: readonly NormPoint[];
  readonly width: number;
}

export type StrokeSurface = PathSink &
  Pick<CanvasRenderingContext2D, "beginPath" | "stroke" | "lineWidth" | "strokeStyle" | "globalAlpha">;

/** The on-screen line width: the stroke's share of the page width, never thinner than one pixel. */
export const lineWidthPx = (stroke: StrokeLine, pageWidth: number) => Math.max(1, stroke.width * pageWidth);

/** How much wider than the line the emphasis halo is, half on each side. */
export const haloExtraWidth = 8;
export const haloAlpha = 0.25;

/**
 * Emphasis (hover or selection) lifts the stroke's alpha and lays a faint,
 * wider halo over it. Line caps and joins are the caller's to set once.
 */
export function drawStroke(
  surface: StrokeSurface,
  stroke: StrokeLine,
  color: string,
  opacity: number,
  width: number,
  height: number,
  emphasised: boolean,
): void {
  if (stroke.points.length === 0) return;
  const lineWidth = lineWidthPx(stroke, width);
  surface.lineWidth = lineWidth;
  surface.strokeStyle = color;
  surface.globalAlpha = emphasised ? Math.min(1, opacity + 0.15) : opacity;
  surface.beginPath();
  tracePath(surface, strokePath(stroke.points, width, height));
  surface.stroke();
  if (emphasised) {
    surface.globalAlpha = haloAlpha;
    surface.lineWidth = lineWidth + haloExtraWidth;
    surface.stroke();
    surface.globalAlpha = 1;
  }
}
