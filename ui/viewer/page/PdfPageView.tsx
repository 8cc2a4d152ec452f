// One page of the open PDF: its frame, raster, text layer, mark overlays and paint layer, and the tool gestures on it.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Annotation, Stroke } from "../../store/annotation";
import type { ToolMode } from "../../app/tools";
import { PaintLayer } from "../../ink/PaintLayer";
import type { PdfPageInfo } from "../document/loadPdf";
import { buildTextLayer } from "../engine/pdfEngine";
import { HighlightGesture, type HighlightSurface } from "../highlight/highlightGesture";
import type { HeadStart } from "../render/headStart";
import { PageRenderer } from "../render/pageRenderer";
import type { RenderQueue } from "../render/renderQueue";
import { toNormPoint } from "./frameCoordinates";
import { RubberBand } from "./MarkOverlays";
import { MarksLayer } from "./marks/MarksLayer";
import { newDrawMark, newHighlightMark, newRegionMark } from "./newMark";
import { regionFromDrag, type RegionDrag } from "./regionDrag";
import "./page.css";

export interface PdfPageViewProps {
  page: PdfPageInfo;
  pageNumber: number;
  zoom: number;
  filePath: string;
  annotations: Annotation[];
  tool: ToolMode;
  selectedColor: string;
  brushWidth: number;
  opacity: number;
  hoveredId: string | null;
  activeId: string | null;
  onHover: (id: string | null) => void;
  onSelect: (mark: Annotation) => void;
  onCreate: (mark: Annotation) => Promise<void>;
  onDelete: (mark: Annotation) => Promise<void>;
  /** Decides when this page draws; shared by all pages of the document. The page is mounted only while it is live there. */
  renderQueue: RenderQueue;
  /** Page 1 drawn while the document was loading, if there is one; only the page it was drawn for uses it. */
  headStart?: HeadStart | null;
  /** Receives the page's outer element when it is mounted, and null when it is removed. */
  elementRef?: (element: HTMLElement | null) => void;
}

export function PdfPageView(props: PdfPageViewProps) {
  const { page, pageNumber, zoom, annotations, tool, renderQueue } = props;
  const frameRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const textLayerRef = useRef<HTMLDivElement>(null);
  const rendererRef = useRef<PageRenderer | null>(null);
  const [highlight] = useState(() => new HighlightGesture());
  const dragRef = useRef<RegionDrag | null>(null);
  const [drag, setDrag] = useState<RegionDrag | null>(null);
  // Gestures finish after awaits and pointer events; they read the inputs current then.
  const latest = useRef(props);
  latest.current = props;

  useLayoutEffect(() => {
    const renderer = new PageRenderer(
      { canvas: canvasRef.current!, textLayer: textLayerRef.current! },
      pageNumber,
      buildTextLayer,
    );
    rendererRef.current = renderer;
    renderQueue.register(pageNumber, renderer);
    const frame = frameRef.current!;
    return () => {
      renderQueue.unregister(pageNumber, renderer);
      renderer.release();
      // A removed canvas holds its backing store until it is collected; as pages
      // come and go while scrolling, the paint layer's canvas would pile up.
      for (const canvas of frame.querySelectorAll("canvas")) {
        canvas.width = 0;
        canvas.height = 0;
      }
    };
  }, [renderQueue, pageNumber]);

  const headStart = props.headStart ?? null;
  useLayoutEffect(() => {
    rendererRef.current!.setSource(page.proxy, zoom, headStart);
    renderQueue.requestUpdate();
  }, [page.proxy, zoom, renderQueue, pageNumber, headStart]);

  const marks = useMemo(() => annotations.filter((mark) => mark.page === pageNumber), [annotations, pageNumber]);
  const strokes = useMemo(() => marks.filter((mark) => mark.type === "draw"), [marks]);
  const width = page.width * zoom;
  const height = page.height * zoom;

  const origin = () => ({ filePath: latest.current.filePath, page: latest.current.pageNumber });
  const surface = (): HighlightSurface => ({ frame: frameRef.current!, textLayer: textLayerRef.current! });

  // Kept from render to render, so that the page's overlays need not redraw.
  const applyMarkClick = useCallback((mark: Annotation) => {
    if (latest.current.tool === "erase") void latest.current.onDelete(mark);
    else latest.current.onSelect(mark);
  }, []);

  const onPointerDown = (event: PointerEvent) => {
    if (tool === "highlight") highlight.press(event, surface());
    else if (tool === "region") {
      const frame = frameRef.current!;
      const box = frame.getBoundingClientRect();
      // A page without area cannot measure a region.
      if (!(box.width > 0 && box.height > 0)) return;
      event.preventDefault();
      frame.setPointerCapture(event.pointerId);
      const point = toNormPoint(event.clientX, event.clientY, box);
      dragRef.current = { start: point, current: point };
      setDrag(dragRef.current);
    }
  };

  const onPointerMove = (event: PointerEvent) => {
    if (tool === "highlight") highlight.drag(event, surface());
    else if (tool === "region" && dragRef.current) {
      const point = toNormPoint(event.clientX, event.clientY, frameRef.current!.getBoundingClientRect());
      dragRef.current = { ...dragRef.current, current: point };
      setDrag(dragRef.current);
    }
  };

  // A gesture in progress ends on release or cancel even if the tool changed
  // meanwhile (a tool key during the drag), so no stale selection or rubber band stays behind.
  const onPointerEnd = async (event: PointerEvent) => {
    const { selectedColor, opacity, onCreate } = latest.current;
    if (highlight.selecting) {
      const result = highlight.release(event, surface());
      if (result) await onCreate(newHighlightMark(origin(), result, selectedColor, opacity));
    } else if (dragRef.current) {
      const frame = frameRef.current!;
      if (frame.hasPointerCapture(event.pointerId)) frame.releasePointerCapture(event.pointerId);
      const region = regionFromDrag(dragRef.current);
      dragRef.current = null;
      setDrag(null);
      if (region) await onCreate(newRegionMark(origin(), region, selectedColor));
    }
  };

  const onStrokeFinished = (stroke: Stroke, color: string) => {
    void latest.current.onCreate(newDrawMark(origin(), stroke, color, latest.current.opacity));
  };

  const onStrokeSelect = (id: string) => {
    const mark = marks.find((candidate) => candidate.id === id);
    if (mark) applyMarkClick(mark);
  };

  const userUnit = (page.proxy as { userUnit?: number }).userUnit ?? 1;

  return (
    <div ref={props.elementRef} data-page-number={pageNumber}>
      <div
        ref={frameRef}
        class="page-frame"
        style={{ width: `${width}px`, height: `${height}px`, "--scale-factor": zoom, "--user-unit": userUnit }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
      >
        {/* No backing store until the page is drawn: thousands of pages may be laid out. */}
        <canvas ref={canvasRef} width={0} height={0} style={{ width: "100%", height: "100%" }} />
        <div ref={textLayerRef} class="pdf-text-layer" />
        <MarksLayer
          marks={marks}
          width={width}
          height={height}
          tool={tool}
          hoveredId={props.hoveredId}
          activeId={props.activeId}
          onHover={props.onHover}
          onMarkClick={applyMarkClick}
        />
        <div class="annotation-layer">{drag && tool === "region" && <RubberBand drag={drag} color={props.selectedColor} />}</div>
        <PaintLayer
          width={width}
          height={height}
          active={tool === "draw"}
          color={props.selectedColor}
          brushWidth={props.brushWidth}
          activeOpacity={props.opacity}
          paintAnnotations={strokes}
          hoveredId={props.hoveredId}
          activeId={props.activeId}
          onStrokeFinished={onStrokeFinished}
          onHover={props.onHover}
          onSelect={onStrokeSelect}
        />
      </div>
    </div>
  );
}
