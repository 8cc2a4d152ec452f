// Which page renders next, which renders stop and which rasters are dropped, decided from the viewport alone.

/**
 * A page view's drawing state: `initial` (nothing current drawn, possibly an
 * outdated raster kept on screen), `running` (a render cycle in flight) or
 * `finished` (raster and text layer current, or a failure that is not retried).
 */
export type RenderState = "initial" | "running" | "finished";

export interface PageRenderStatus {
  state: RenderState;
  /** Whether the page's canvas holds pixels, current or outdated. */
  hasRaster: boolean;
  /** Backing-store pixels of that raster. */
  pixels: number;
  /** When the page was last in the neighbourhood of the viewport; larger is more recent. */
  lastSeen: number;
}

export interface RenderBudget {
  /** Most rasters kept, visible pages included. */
  maxPages: number;
  /** Most backing-store pixels kept over all rasters. */
  maxPixels: number;
}

export interface RenderPlan {
  cancel: number[];
  release: number[];
  start: number | null;
}

/**
 * The pages worth drawing, most urgent first: the visible pages in the order
 * given, then the page after them in the direction of scrolling.
 */
export function neighbourhood(visible: number[], scrollingDown: boolean, pageCount: number): number[] {
  if (visible.length === 0) return [];
  const next = scrollingDown ? Math.max(...visible) + 1 : Math.min(...visible) - 1;
  return next >= 1 && next <= pageCount ? [...visible, next] : [...visible];
}

export function planRender(
  near: number[],
  pages: ReadonlyMap<number, PageRenderStatus>,
  budget: RenderBudget,
): RenderPlan {
  const isNear = new Set(near);
  const cancel: number[] = [];
  const release: number[] = [];
  let pixels = 0;
  let rasters = 0;
  const keptAway: [number, PageRenderStatus][] = [];

  for (const [page, status] of pages) {
    if (status.state === "running" && !isNear.has(page)) cancel.push(page);
    if (!status.hasRaster) continue;
    // An outdated raster away from the viewport will never be shown again as it is.
    if (!isNear.has(page) && status.state !== "finished") {
      release.push(page);
      continue;
    }
    pixels += status.pixels;
    rasters += 1;
    if (!isNear.has(page)) keptAway.push([page, status]);
  }

  keptAway.sort((a, b) => a[1].lastSeen - b[1].lastSeen || a[0] - b[0]);
  for (const [page, status] of keptAway) {
    if (rasters <= budget.maxPages && pixels <= budget.maxPixels) break;
    release.push(page);
    rasters -= 1;
    pixels -= status.pixels;
  }

  const busy = near.some((page) => pages.get(page)?.state === "running");
  const start = busy ? null : (near.find((page) => pages.get(page)?.state === "initial") ?? null);
  return { cancel, release, start };
}

/** Backing-store limits: larger rasters are drawn at a lower density and stretched to the frame. */
export const maxRasterPixels = 2 ** 25;
export const maxRasterSide = 16384;

/** The factor (at most 1) that keeps a raster of `width` × `height` device pixels within the limits. */
export function rasterReduction(width: number, height: number): number {
  const byArea = Math.sqrt(maxRasterPixels / Math.max(1, width * height));
  const bySide = maxRasterSide / Math.max(1, width, height);
  return Math.min(1, byArea, bySide);
}
