// One page of the open PDF: its frame, raster, text layer, mark overlays and paint layer, and the tool gestures on it.
import { useCallback, useContext, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Annotation, Stroke } from "../../store/annotation";
import type { ToolMode } from "../../app/tools";
import { PaintLayer } from "../../ink/PaintLayer";
import type { PdfPageInfo } from "../document/loadPdf";
import { LinkLayer } from "../links/LinkLayer";
import { buildTextLayer } from "../engine/pdfEngine";
import { FindMatches } from "../find/FindMatches";
import { FindHighlightsContext } from "../find/findHighlights";
import { HighlightGesture, type HighlightSurface } from "../highlight/highlightGesture";
import { useRegionDrag } from "../image/useRegionDrag";
import type { HeadStart } from "../render/headStart";
import { PageRenderer } from "../render/pageRenderer";
import type { RenderQueue } from "../render/renderQueue";
import { RubberBand } from "./MarkOverlays";
import { MarksLayer } from "./marks/MarksLayer";
import { newDrawMark, newHighlightMark, newRegionMark } from "./newMark";
import { TextLayerSignal } from "./textLayerSignal";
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
  /** Changes whenever the document's own annotations are shown or hidden anew, so the page is drawn again. */
  appearanceKey?: number;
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
  const [textLayerBuilt] = useState(() => new TextLayerSignal());
  const find = useContext(FindHighlightsContext);
  // Gestures finish after awaits and pointer events; they read the inputs current then.
  const latest = useRef(props);
  latest.current = props;
  const region = useRegionDrag(frameRef, tool === "region", (rect) => {
    void latest.current.onCreate(newRegionMark(origin(), rect, latest.current.selectedColor));
  });

  // A tool key during a highlight drag abandons it: the old tool makes no mark.
  useLayoutEffect(() => {
    if (tool !== "highlight") highlight.abandon(frameRef.current!);
  }, [tool, highlight]);

  useLayoutEffect(() => {
    const renderer = new PageRenderer(
      { canvas: canvasRef.current!, textLayer: textLayerRef.current! },
      pageNumber,
      buildTextLayer,
      { textFirst: () => find?.awaitsReveal(pageNumber) ?? false, onTextLayer: () => textLayerBuilt.built() },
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
  }, [renderQueue, pageNumber, find, textLayerBuilt]);

  const headStart = props.headStart ?? null;
  const appearance = props.appearanceKey ?? 0;
  useLayoutEffect(() => {
    // A head start was drawn before any annotation was hidden.
    rendererRef.current!.setSource(page.proxy, zoom, appearance === 0 ? headStart : null, appearance);
    renderQueue.requestUpdate();
  }, [page.proxy, zoom, renderQueue, pageNumber, headStart, appearance]);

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
    else region.handlers.onPointerDown(event);
  };

  const onPointerMove = (event: PointerEvent) => {
    if (tool === "highlight") highlight.drag(event, surface());
    else region.handlers.onPointerMove(event);
  };

  const onPointerEnd = async (event: PointerEvent) => {
    if (highlight.selecting) {
      const { selectedColor, opacity, onCreate } = latest.current;
      const result = highlight.release(event, surface());
      if (result) await onCreate(newHighlightMark(origin(), result, selectedColor, opacity));
    } else region.handlers.onPointerUp();
  };

  const onStrokeFinished = (stroke: Stroke, color: string) => {
    void latest.current.onCreate(newDrawMark(origin(), stroke, color, latest.current.opacity));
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
        <div class="annotation-layer">
          {region.drag && tool === "region" && <RubberBand drag={region.drag} color={props.selectedColor} />}
        </div>
        <FindMatches
          pageNumber={pageNumber}
          frameRef={frameRef}
          textLayerRef={textLayerRef}
          textLayerBuilt={textLayerBuilt}
          onHighlight={(found) => {
            const { selectedColor, opacity, onCreate } = latest.current;
            void onCreate(newHighlightMark(origin(), found, selectedColor, opacity));
          }}
        />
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
        />
        <LinkLayer page={page} pageNumber={pageNumber} tool={tool} />
      </div>
    </div>
  );
}
