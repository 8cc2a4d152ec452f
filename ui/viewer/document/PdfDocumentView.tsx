// The PDF viewer: the controls bar over a scrolling column of pages, with zoom, page navigation and jump requests.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { LinkFollowerContext } from "../links/linkFollower";
import { useLinkArming } from "../links/useLinkArming";
import { focusDocument } from "../navigation/navigationKeys";
import { useDocumentNavigation } from "../navigation/useDocumentNavigation";
import { OutlinePanel } from "../outline/OutlinePanel";
import { useOutline } from "../outline/useOutline";
import { FindBar } from "../find/FindBar";
import { FindHighlights, FindHighlightsContext } from "../find/findHighlights";
import { PageSlot, SharedPagePropsContext, type SharedPageProps } from "../page/PageSlot";
import { RenderQueue } from "../render/renderQueue";
import { currentPageAt, keptScrollTop, layoutPages, pageScrollMargin, visiblePages, type PagePosition } from "./pageLayout";
import { neededPages, nextPageWindow, sparePages, spaceAround, type PageWindow } from "./pageWindow";
import { usePdfDocument } from "./usePdfDocument";
import { ViewerControls } from "./ViewerControls";
import { clampZoom, defaultZoom, zoomIn, zoomOut } from "./zoom";
import { useReadingPosition } from "../position/useReadingPosition";
import type { DocumentViewProps } from "../documentViewProps";
import "./viewer.css";

export interface PdfDocumentViewProps extends DocumentViewProps {
  jumpToPage?: number | null;
  jumpKey?: number | null;
}

/** How long a page gone to is aimed at again as sizes arrive, in milliseconds; a smooth scroll takes well under it. */
const goalKept = 1500;

export function PdfDocumentView(props: PdfDocumentViewProps) {
  const { fileData, fileName, filePath, annotations, tool, selectedColor, brushWidth, opacity } = props;
  const { hoveredAnnotationId: hoveredId, activeAnnotationId: activeId, onCreate, onDelete } = props;
  const { onHoverAnnotation: onHover, onAnnotationClick: onSelect, jumpToPage, jumpKey } = props;
  const [zoom, setZoom] = useState(defaultZoom);
  const [appearanceKey, setAppearanceKey] = useState(0);
  const [currentPage, setCurrentPage] = useState(1);
  // A loaded document starts at page 1: the indicator says so, and so must the view.
  const pdf = usePdfDocument(
    fileData,
    () => {
      setCurrentPage(1);
      if (areaRef.current) areaRef.current.scrollTop = 0;
      focusDocument(areaRef.current);
    },
    () => zoom,
    () => pagesNearView(),
    () => props.onShown?.(),
    props.firstHiddenPdfAnnotations,
  );
  const pages = pdf.status === "ready" ? pdf.pages : null;
  const headStart = pdf.status === "ready" ? pdf.headStart : null;
  const areaRef = useRef<HTMLDivElement>(null);
  const queue = useMemo(() => new RenderQueue(), []);
  const findHighlights = useMemo(() => new FindHighlights(), []);
  const registry = useRef(new Map<number, HTMLElement>()).current;
  const elementRefs = useRef(new Map<number, (element: HTMLElement | null) => void>()).current;
  const positions = useRef<PagePosition[]>([]);
  // Only the pages near the view stand as elements; space stands in for the rest.
  const [pageWindow, setPageWindow] = useState<PageWindow | null>(null);
  const wantedWindow = useRef<PageWindow | null>(null);
  const shownWindow = useRef<PageWindow | null>(null);
  const spaceAbove = useRef<HTMLDivElement>(null);
  const spaceBelow = useRef<HTMLDivElement>(null);
  const column = useRef({ gap: 0, width: 0 });
  const lastScrollTop = useRef(0);
  const showingCurrent = useRef(false);
  // A page gone to while sizes still arrive: each correction aims the scroll at it again.
  const goal = useRef<{ page: number; until: number } | null>(null);
  showingCurrent.current = pdf.status === "ready" && pdf.current;
  // A page to show once the layout at a restored zoom is in place.
  const restoringPage = useRef<number | null>(null);
  const shownDocument = pdf.status === "ready" && pdf.current ? pdf.document : null;
  const outline = useOutline(shownDocument);
  const [outlineOpen, setOutlineOpen] = useState(false);
  // Opened by its key, the outline takes the keyboard; opened by its button, the focus stays put.
  const outlineByKey = useRef(false);
  const toggleOutline = (byKey: boolean) => {
    outlineByKey.current = byKey;
    setOutlineOpen((open) => !open);
  };
  const hasOutline = outline.status === "ready";
  const navigation = useDocumentNavigation({
    area: areaRef,
    positions,
    document: shownDocument,
    onToggleOutline: () => hasOutline && toggleOutline(true),
  });
  useLinkArming(areaRef);

  const elementRef = (pageNumber: number) => {
    let ref = elementRefs.get(pageNumber);
    if (!ref) {
      ref = (element) => (element ? registry.set(pageNumber, element) : registry.delete(pageNumber));
      elementRefs.set(pageNumber, ref);
    }
    return ref;
  };

  // The pages in view and a screen's worth either side: their sizes are learned first.
  const pagesNearView = () => {
    const area = areaRef.current;
    if (!area) return [];
    const reach = area.clientHeight;
    const near = visiblePages(positions.current, area.scrollTop - reach, area.scrollTop + 2 * reach);
    return goal.current ? [goal.current.page, ...near] : near;
  };

  const updateViewport = useCallback(() => {
    const area = areaRef.current;
    if (!area) return;
    const top = area.scrollTop;
    const scrollingDown = top >= lastScrollTop.current;
    lastScrollTop.current = top;
    const visible = visiblePages(positions.current, top, top + area.clientHeight);
    queue.setViewport(visible, scrollingDown, positions.current.length);
    const needed = neededPages(positions.current, top, top + area.clientHeight);
    const next = nextPageWindow(wantedWindow.current, needed, positions.current.length);
    if (next.first !== wantedWindow.current?.first || next.last !== wantedWindow.current?.last) {
      wantedWindow.current = next;
      setPageWindow(next);
    }
  }, [queue]);

  // Sizes the space around the pages that stand, for the layout in `positions`.
  const placeSpace = () => {
    const shown = shownWindow.current;
    if (!shown) return;
    const { above, below } = spaceAround(positions.current, shown, column.current.gap);
    for (const [element, height] of [[spaceAbove.current, above], [spaceBelow.current, below]] as const) {
      if (!element) continue;
      element.style.height = `${height}px`;
      // As wide as the widest page, so the column scrolls sideways alike wherever the view is.
      element.style.width = `${column.current.width}px`;
    }
  };

  // Pages stand in one column with the area's padding above and its gap between them.
  const laidOut = useRef<{ load: object | null; zoom: number }>({ load: null, zoom });
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area || !pages || pdf.status !== "ready") {
      positions.current = [];
      laidOut.current = { load: null, zoom };
      return;
    }
    const style = getComputedStyle(area);
    const padding = Number.parseFloat(style.paddingTop) || 0;
    const gap = Number.parseFloat(style.rowGap) || 0;
    const next = layoutPages(pages.map((page) => page.height), zoom, padding, gap);
    column.current = { gap, width: pages.reduce((widest, page) => Math.max(widest, page.width), 0) * zoom };
    // Sizes arriving for the same document at the same zoom move the frames
    // above the view: the page at the top of the view stays where it is on screen.
    const correcting = laidOut.current.load === pdf.load && laidOut.current.zoom === zoom;
    // A page gone to in the document shown before is no aim in a newly loaded one.
    if (laidOut.current.load !== pdf.load) goal.current = null;
    const aim = goal.current && goal.current.until > performance.now() ? goal.current.page : null;
    const before = positions.current;
    positions.current = next;
    // The space must match the new sizes before the scroll is kept, or the column could be too short for it.
    placeSpace();
    if (correcting && aim === null) area.scrollTop = keptScrollTop(before, next, area.scrollTop);
    if (correcting && aim !== null && next[aim - 1]) {
      area.scrollTo({ top: next[aim - 1].offset - pageScrollMargin, behavior: "smooth" });
    }
    laidOut.current = { load: pdf.load, zoom };
    updateViewport();
    const restoring = restoringPage.current;
    if (restoring !== null) {
      restoringPage.current = null;
      // Pages on screen take the new zoom in their own renders: measure once those are done.
      requestAnimationFrame(() => goToPage(restoring, "instant"));
    }
  }, [pages, zoom, updateViewport]);

  // The document's own annotations that became marks are drawn by the marks alone.
  const hidden = props.hiddenPdfAnnotations;
  useLayoutEffect(() => {
    if (pdf.status === "ready" && pdf.current && hidden && pdf.hideAnnotations(hidden)) setAppearanceKey((key) => key + 1);
  }, [pdf, hidden]);

  // The pages on screen may belong to a document that a reload has already released.
  useLayoutEffect(() => {
    queue.setSuspended(pdf.status === "ready" && !pdf.current);
    queue.setCleanup(pdf.status === "ready" && pdf.current ? pdf.cleanup : null);
  }, [pdf, queue]);

  useEffect(() => {
    const area = areaRef.current;
    if (!area || !pages) return;
    const onScroll = () => {
      setCurrentPage(currentPageAt(positions.current, area.scrollTop + area.clientHeight / 2));
      updateViewport();
    };
    area.addEventListener("scroll", onScroll, { passive: true });
    // The reader taking the scroll over ends any aim at a page gone to.
    const release = () => (goal.current = null);
    const takeovers = ["wheel", "pointerdown", "keydown"] as const;
    for (const type of takeovers) area.addEventListener(type, release, { passive: true });
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(updateViewport);
    resize?.observe(area);
    return () => {
      area.removeEventListener("scroll", onScroll);
      for (const type of takeovers) area.removeEventListener(type, release);
      resize?.disconnect();
    };
  }, [pages, updateViewport]);

  const shared: SharedPageProps = useMemo(
    () => ({
      zoom,
      filePath,
      annotations,
      tool,
      selectedColor,
      brushWidth,
      opacity,
      hoveredId,
      activeId,
      onHover,
      onSelect,
      onCreate,
      onDelete,
      renderQueue: queue,
      headStart,
      appearanceKey,
    }),
    [zoom, filePath, annotations, tool, selectedColor, brushWidth, opacity, hoveredId, activeId, onHover, onSelect, onCreate, onDelete, queue, headStart, appearanceKey],
  );

  // Before the view has been measured, the first pages stand.
  const standing = pages && windowWithin(pageWindow, pages.length);
  shownWindow.current = standing;
  useLayoutEffect(placeSpace, [standing?.first, standing?.last]);

  // The same elements from render to render: a scroll or a zoom leaves the page slots untouched.
  const slots = useMemo(
    () =>
      standing &&
      pages?.slice(standing.first - 1, standing.last).map((page, index) => {
        const pageNumber = standing.first + index;
        return <PageSlot key={pageNumber} page={page} pageNumber={pageNumber} renderQueue={queue} elementRef={elementRef(pageNumber)} />;
      }),
    [pages, queue, standing?.first, standing?.last],
  );

  const goToPage = (pageNumber: number, behavior: ScrollBehavior = "smooth") => {
    const element = registry.get(pageNumber);
    const slot = positions.current[pageNumber - 1];
    const area = areaRef.current;
    if (!area || !(element || slot)) return;
    // A page that stands is measured; one far from the view is placed by the layout, which the space around it follows.
    const offset = element
      ? element.getBoundingClientRect().top - area.getBoundingClientRect().top - area.clientTop + area.scrollTop
      : slot!.offset;
    area.scrollTo({ top: offset - pageScrollMargin, behavior });
    goal.current = { page: pageNumber, until: performance.now() + goalKept };
  };

  useReadingPosition({
    filePath,
    fileData,
    pageCount: pages && pdf.status === "ready" && pdf.current ? pages.length : null,
    currentPage,
    zoom,
    restore: (position) => {
      const restoredZoom = clampZoom(position.zoom);
      if (restoredZoom === zoom) return goToPage(position.page, "instant");
      restoringPage.current = position.page;
      setZoom(restoredZoom);
    },
  });

  useEffect(() => {
    if (jumpKey == null || jumpToPage == null || jumpToPage < 1 || !showingCurrent.current) return;
    goToPage(jumpToPage);
  }, [jumpKey, jumpToPage]);

  return (
    <div class="pdf-document-view">
      <ViewerControls
        fileName={fileName}
        loading={pdf.status === "loading"}
        pages={pages && { current: currentPage, count: pages.length }}
        onGoToPage={(page) => navigation.jumpTo({ page, y: null })}
        outline={{ available: hasOutline, open: outlineOpen && hasOutline, onToggle: () => toggleOutline(false) }}
        zoom={zoom}
        onPrevious={() => goToPage(currentPage - 1)}
        onNext={() => goToPage(currentPage + 1)}
        onZoomOut={() => setZoom(zoomOut)}
        onZoomIn={() => setZoom(zoomIn)}
        onZoomReset={() => setZoom(defaultZoom)}
        find={
          pages &&
          showingCurrent.current && (
            <FindBar
              filePath={filePath}
              pageCount={pages.length}
              currentPage={currentPage}
              // A match far away is reached at once: a smooth scroll would draw every page passed.
              goToPage={(page) => goToPage(page, "instant")}
              highlights={findHighlights}
              tool={tool}
            />
          )
        }
      />
      <div class="viewer-body">
        {outlineOpen && hasOutline && (
          <OutlinePanel
            outline={outline}
            scrollArea={areaRef.current}
            readingPosition={navigation.readingPosition}
            onFollow={navigation.followDestination}
            onClose={() => setOutlineOpen(false)}
            takeFocus={outlineByKey.current}
          />
        )}
        {/* Focusable, so that closing the find field gives the keys back to the document. */}
        <div ref={areaRef} class="viewer-canvas" tabIndex={-1} style={{ "--page-zoom": zoom }}>
          {pdf.status === "failed" && (
            <p class="viewer-message" role="alert">
              {pdf.message}
            </p>
          )}
          <FindHighlightsContext.Provider value={findHighlights}>
            <LinkFollowerContext.Provider value={navigation.follower}>
              <SharedPagePropsContext.Provider value={shared}>
                {standing && standing.first > 1 && <div ref={spaceAbove} class="page-space" />}
                {slots}
                {standing && pages && standing.last < pages.length && <div ref={spaceBelow} class="page-space" />}
              </SharedPagePropsContext.Provider>
            </LinkFollowerContext.Provider>
          </FindHighlightsContext.Provider>
        </div>
      </div>
    </div>
  );
}

/** `wanted` kept within the page count; the first pages until the view has been measured, or when a shorter document came. */
function windowWithin(wanted: PageWindow | null, pageCount: number): PageWindow {
  if (!wanted || wanted.first > pageCount) return { first: 1, last: Math.min(pageCount, 1 + 2 * sparePages) };
  return { first: wanted.first, last: Math.min(wanted.last, pageCount) };
}
