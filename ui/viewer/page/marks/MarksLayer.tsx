// A page's highlights and regions drawn into one canvas; every mark of the page, strokes included, answers hover, tooltip and click by its geometry.
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Annotation } from "../../../store/annotation";
import type { ToolMode } from "../../../app/tools";
import { toNormPoint } from "../frameCoordinates";
import { markAt, markShapes, markTooltip, strokeTargets } from "./markShapes";
import { MarksPainter } from "./marksPainter";
import { useThemeChanges } from "./useThemeChanges";

export interface MarksLayerProps {
  /** This page's marks; strokes among them are drawn by the paint layer, but hit-tested here. */
  marks: readonly Annotation[];
  /** The frame's size in CSS pixels. */
  width: number;
  height: number;
  tool: ToolMode;
  hoveredId: string | null;
  activeId: string | null;
  onHover: (id: string | null) => void;
  onMarkClick: (mark: Annotation) => void;
}

/**
 * Which marks the pointer reaches under each tool. Erase reaches all of them;
 * with Highlight and Region presses go through highlights and regions to the
 * text or the frame, but strokes still answer; with Draw the paint layer
 * covers the page.
 */
function reaches(tool: ToolMode, mark: Annotation): boolean {
  if (tool === "erase") return true;
  return (tool === "highlight" || tool === "region") && mark.type === "draw";
}

/**
 * A page may hold thousands of marks: as elements, every change repainted them
 * all and the notes' reload waited behind that paint. One canvas redraws in a
 * few milliseconds. The layer follows the pointer over the whole frame and
 * takes the pointer itself only where a reachable mark lies under it (over the
 * whole page while erasing), so presses elsewhere still reach the text layer.
 */
export const MarksLayer = memo(function MarksLayer(props: MarksLayerProps) {
  const { marks, width, height, tool, hoveredId, activeId } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const shapes = useMemo(() => markShapes(marks), [marks]);
  const strokes = useMemo(() => strokeTargets(marks), [marks]);
  const [under, setUnder] = useState<Annotation | null>(null);
  const themeChanges = useThemeChanges();
  const erasing = tool === "erase";
  const latest = useRef({ props, shapes, strokes, under });
  latest.current = { props, shapes, strokes, under };

  // The mark under the pointer as this page knows it: a mark that went away, or
  // a tool that no longer reaches it, ends the hover as leaving it would.
  const pointed = under && reaches(tool, under) && marks.includes(under) ? under : null;
  useEffect(() => {
    if (under && !pointed) {
      setUnder(null);
      latest.current.props.onHover(null);
    }
  }, [under, pointed]);

  const [painter] = useState(() => new MarksPainter());
  // Read once per theme: a computed style read in every drawing would force the page's style to be worked out early.
  const accent = useRef({ theme: -1, colour: "" });
  useLayoutEffect(() => {
    const canvas = canvasRef.current!;
    if (accent.current.theme !== themeChanges) {
      accent.current = { theme: themeChanges, colour: getComputedStyle(canvas).getPropertyValue("--accent").trim() || "#8b4a2a" };
    }
    painter.paint(canvas, shapes, {
      width,
      height,
      deviceRatio: window.devicePixelRatio || 1,
      hoveredId,
      activeId,
      erasingId: erasing ? (pointed?.id ?? null) : null,
      accent: accent.current.colour,
    });
  }, [shapes, width, height, hoveredId, activeId, pointed, erasing, themeChanges]);

  // A removed canvas keeps its backing store until collected; pages come and go while scrolling.
  useEffect(
    () => () => {
      const canvas = canvasRef.current;
      if (canvas) canvas.width = canvas.height = 0;
    },
    [],
  );

  // The topmost reachable mark under a window position: strokes lie over highlights and regions.
  const markUnder = (event: MouseEvent): Annotation | null => {
    const { props: current, shapes: drawn, strokes: inked } = latest.current;
    const box = canvasRef.current!.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0)) return null;
    const point = toNormPoint(event.clientX, event.clientY, box);
    const stroke = markAt(inked, point);
    if (stroke && reaches(current.tool, stroke)) return stroke;
    return current.tool === "erase" ? markAt(drawn, point) : null;
  };

  // Moves are followed on the frame, since the layer lets them through wherever no mark is reachable.
  useLayoutEffect(() => {
    const canvas = canvasRef.current!;
    const frame = canvas.parentElement;
    if (!frame) return;
    const show = (mark: Annotation | null) => {
      if (mark?.id === latest.current.under?.id) return;
      setUnder(mark);
      latest.current.props.onHover(mark?.id ?? null);
    };
    const follow = (event: PointerEvent) => {
      // A drag that holds the pointer (a highlight or a region) passes over marks without hovering them.
      if (frame.hasPointerCapture?.(event.pointerId)) return;
      show(markUnder(event));
    };
    const leave = () => show(null);
    frame.addEventListener("pointermove", follow, { passive: true });
    frame.addEventListener("pointerleave", leave);
    return () => {
      frame.removeEventListener("pointermove", follow);
      frame.removeEventListener("pointerleave", leave);
    };
  }, []);

  const click = (event: MouseEvent) => {
    const mark = markUnder(event);
    if (mark) latest.current.props.onMarkClick(mark);
  };

  const interactive = erasing || pointed !== null;
  return (
    <canvas
      ref={canvasRef}
      class={`marks-layer${interactive ? " interactive" : ""}${pointed ? " over-mark" : ""}`}
      title={pointed ? markTooltip(pointed) : undefined}
      onClick={interactive ? click : undefined}
    />
  );
});
