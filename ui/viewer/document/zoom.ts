// The document view's zoom steps: quarters from 50% to 400%, starting at 125%.

export const defaultZoom = 1.25;
export const minZoom = 0.5;
export const maxZoom = 4;
const step = 0.25;

// Rounding first keeps repeated steps on exact quarters despite binary fractions.
const twoDecimals = (value: number) => Math.round(value * 100) / 100;

export const zoomIn = (zoom: number) => Math.min(maxZoom, twoDecimals(zoom + step));
export const zoomOut = (zoom: number) => Math.max(minZoom, twoDecimals(zoom - step));
export const zoomPercent = (zoom: number) => Math.round(zoom * 100);
/** A zoom from elsewhere (a stored position) brought within the steps' range. */
export const clampZoom = (zoom: number) => Math.min(maxZoom, Math.max(minZoom, zoom));
