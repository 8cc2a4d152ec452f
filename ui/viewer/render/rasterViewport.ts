// The viewport a page's raster is drawn at: the zoom at the screen's density, reduced for pages too big to hold.
import type { PageViewport, PDFPageProxy } from "pdfjs-dist";
import { rasterReduction } from "./renderPlan";

export function rasterViewport(page: PDFPageProxy, zoom: number): PageViewport {
  const scale = zoom * (window.devicePixelRatio || 1);
  const viewport = page.getViewport({ scale });
  const reduction = rasterReduction(viewport.width, viewport.height);
  return reduction < 1 ? page.getViewport({ scale: scale * reduction }) : viewport;
}
