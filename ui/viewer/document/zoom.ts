// The document view's zoom steps: quarters from 50% to 400%. The default fits the page to the room
// beside the panels, up to 125% (see fittedZoom); a step from a fitted value lands on the next quarter.

export const defaultZoom = 1.25;
export const minZoom = 0.5;
export const maxZoom = 4;
const step = 0.25;

// Rounding first keeps repeated steps on exact quarters despite binary fractions.
const twoDecimals = (value: number) => Math.round(value * 100) / 100;
/** The zoom counted in steps; tiny errors of binary fractions never make a step of their own. */
const steps = (zoom: number) => twoDecimals(zoom) / step;

export const zoomIn = (zoom: number) => Math.min(maxZoom, (Math.floor(steps(zoom) + 1e-9) + 1) * step);
export const zoomOut = (zoom: number) => Math.max(minZoom, (Math.ceil(steps(zoom) - 1e-9) - 1) * step);
export const zoomPercent = (zoom: number) => Math.round(zoom * 100);
/** A zoom from elsewhere (a stored position) brought within the steps' range. */
export const clampZoom = (zoom: number) => Math.min(maxZoom, Math.max(minZoom, zoom));

/**
 * The default zoom for a page `pageWidth` wide (at zoom 1) in `room` pixels: 125%, or less where the
 * page would not fit beside the outline and the notes, so that it never scrolls sideways; never under
 * the smallest zoom. Rounded down to whole percents, as the label shows it.
 */
export function fittedZoom(room: number, pageWidth: number): number {
  if (!(room > 0 && pageWidth > 0)) return defaultZoom;
  return Math.max(minZoom, Math.min(defaultZoom, Math.floor((room / pageWidth) * 100) / 100));
}
