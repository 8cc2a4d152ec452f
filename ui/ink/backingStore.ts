// The device-pixel size of the paint surface, and the pixel rectangle a live stroke can touch.
import type { NormPoint } from "../store/annotation";
import { strokeBounds } from "./strokeBounds";

/**
 * The largest backing store the layer allocates, in device pixels (256 MiB
 * of RGBA). A huge image at a high zoom would otherwise ask for more than the
 * web view grants a canvas, and the canvas would draw nothing at all; past this
 * size the surface is drawn at a lower density instead.
 */
export const maxBackingPixels = 8192 * 8192;

export interface BackingStore {
  /** Device pixels per CSS pixel actually used for drawing. */
  ratio: number;
  width: number;
  height: number;
}

/** Sizes round to the nearest device pixel, halves up. */
export function backingStore(width: number, height: number, deviceRatio: number): BackingStore {
  let ratio = deviceRatio > 0 && Number.isFinite(deviceRatio) ? deviceRatio : 1;
  const area = width * height * ratio * ratio;
  if (area > maxBackingPixels) ratio = Math.sqrt(maxBackingPixels / (width * height));
  return { ratio, width: Math.round(width * ratio), height: Math.round(height * ratio) };
}

export interface PixelRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Whole device pixels that hold every pixel a stroke of `lineWidth` CSS pixels
 * through `points` can colour (curves stay within their control points; round
 * caps and antialiasing reach a little beyond), clipped to the surface; null
 * when nothing of it lies on the surface.
 */
export function inkPixelRect(
  points: readonly NormPoint[],
  lineWidth: number,
  page: { width: number; height: number },
  store: BackingStore,
): PixelRect | null {
  if (points.length === 0) return null;
  const bounds = strokeBounds(points);
  const reach = lineWidth / 2 + 2;
  const x0 = Math.max(0, Math.floor((bounds.x * page.width - reach) * store.ratio));
  const y0 = Math.max(0, Math.floor((bounds.y * page.height - reach) * store.ratio));
  const x1 = Math.min(store.width, Math.ceil(((bounds.x + bounds.width) * page.width + reach) * store.ratio));
  const y1 = Math.min(store.height, Math.ceil(((bounds.y + bounds.height) * page.height + reach) * store.ratio));
  return x1 > x0 && y1 > y0 ? { x: x0, y: y0, width: x1 - x0, height: y1 - y0 } : null;
}

export function unionRect(a: PixelRect | null, b: PixelRect | null): PixelRect | null {
  if (!a) return b;
  if (!b) return a;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  };
}
