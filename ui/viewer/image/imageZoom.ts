// The image view's zoom steps: quarters from 25% to 400%, starting at 100%.

export const defaultImageZoom = 1;
const minZoom = 0.25;
const maxZoom = 4;
const step = 0.25;

// Quarters are exact in binary, so repeated steps need no rounding.
export const zoomImageIn = (zoom: number) => Math.min(maxZoom, zoom + step);
export const zoomImageOut = (zoom: number) => Math.max(minZoom, zoom - step);
/** A zoom from elsewhere (a stored position) brought within the steps' range. */
export const clampImageZoom = (zoom: number) => Math.min(maxZoom, Math.max(minZoom, zoom));
