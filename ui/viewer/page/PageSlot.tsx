// One page's place in the document's column: the full page view while the page is live, else its bare frame at its exact size.
import { createContext } from "preact";
import { memo } from "preact/compat";
import { useContext, useLayoutEffect, useState } from "preact/hooks";
import type { PdfPageEntry, PdfPageInfo } from "../document/loadPdf";
import type { RenderQueue } from "../render/renderQueue";
import { PdfPageView, type PdfPageViewProps } from "./PdfPageView";

/** The inputs every page view shares: zoom, marks, tool settings and callbacks. */
export type SharedPageProps = Omit<PdfPageViewProps, "page" | "pageNumber" | "elementRef">;

/**
 * Only live pages read the shared inputs, so a change of zoom or marks redraws
 * those few pages, not the thousands laid out beside them.
 */
export const SharedPagePropsContext = createContext<SharedPageProps | null>(null);

export interface PageSlotProps {
  /** An estimated page stays a bare frame until its handle arrives. */
  page: PdfPageEntry;
  pageNumber: number;
  renderQueue: RenderQueue;
  elementRef: (element: HTMLElement | null) => void;
}

function LivePage({ page, pageNumber, elementRef }: Omit<PageSlotProps, "renderQueue" | "page"> & { page: PdfPageInfo }) {
  const shared = useContext(SharedPagePropsContext)!;
  return <PdfPageView {...shared} page={page} pageNumber={pageNumber} elementRef={elementRef} />;
}

// Only the pages near the viewport carry a raster, a text layer, overlays and
// a paint layer; the rest are frames sized by the zoom that the column sets as
// --page-zoom, so layout, zoom and memory stay bounded by what is on screen.
function PageSlotView({ page, pageNumber, renderQueue, elementRef }: PageSlotProps) {
  const [live, setLive] = useState(false);
  useLayoutEffect(() => renderQueue.watchLive(pageNumber, setLive), [renderQueue, pageNumber]);

  if (live && page.proxy) return <LivePage page={page} pageNumber={pageNumber} elementRef={elementRef} />;
  return (
    <div ref={elementRef} data-page-number={pageNumber}>
      <div
        class="page-frame"
        style={{ width: `calc(${page.width}px * var(--page-zoom))`, height: `calc(${page.height}px * var(--page-zoom))` }}
      />
    </div>
  );
}

export const PageSlot = memo(PageSlotView);
