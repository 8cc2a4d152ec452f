// A page's highlights and regions drawn into one canvas, answering hover, tooltip and click by their geometry.
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Annotation } from "../../../store/annotation";
import type { ToolMode } from "../../../app/tools";
import { backingStore } from "../../../ink/backingStore";
import { toNormPoint } from "../frameCoordinates";
import { drawMarks } from "./drawMarks";
import { markAt, markShapes, markTooltip } from "./markShapes";
import { useThemeChanges } from "./useThemeChanges";

export interface MarksLayerProps {
  /** This page's marks; strokes among them are the paint layer's. */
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
 * A page may hold thousands of marks: as elements, every change repainted them
 * all and the notes' reload waited behind that paint. One canvas redraws in a
 * few milliseconds. Only the Erase tool reaches the marks through this layer
 * (with Highlight and Region presses go through to the text or the frame, and
 * with Draw the paint layer covers the page), so only then does it take the pointer.
 */
export const MarksLayer = memo(function MarksLayer(props: MarksLayerProps) {
  const { marks, width, height, tool, hoveredId, activeId } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const shapes = useMemo(() => markShapes(marks), [marks]);
  const [under, setUnder] = useState<Annotation | null>(null);
  const themeChanges = useThemeChanges();
  const erasing = tool === "erase";
  const latest = useRef(props);
  latest.current = props;

  // The mark under the pointer as this page knows it: a mark that went away, or
  // a tool that no longer reaches marks, ends the hover as leaving it would.
  const pointed = erasing && under && marks.includes(under) ? under : null;
  useEffect(() => {
    if (under && !pointed) {
      setUnder(null);
      latest.current.onHover(null);
    }
  }, [under, pointed]);

  useLayoutEffect(() => {
    const canvas = canvasRef.current!;
    // No backing store for a page without marks: many pages are laid out at once.
    const store = shapes.length === 0 ? { ratio: 1, width: 0, height: 0 } : backingStore(width, height, window.devicePixelRatio || 1);
    if (canvas.width !== store.width || canvas.height !== store.height) {
      canvas.width = store.width;
      canvas.height = store.height;
    }
    if (shapes.length === 0) return;
    const context = canvas.getContext("2d");
    if (!context) return;
    drawMarks(context, shapes, {
      width,
      height,
      ratio: store.ratio,
      isActive: (id) => id === hoveredId || id === activeId,
      erasingId: pointed?.id ?? null,
      accent: getComputedStyle(canvas).getPropertyValue("--accent").trim() || "#8b4a2a",
    });
  }, [shapes, width, height, hoveredId, activeId, pointed, themeChanges]);

  // A removed canvas keeps its backing store until collected; pages come and go while scrolling.
  useEffect(
    () => () => {
      const canvas = canvasRef.current;
      if (canvas) canvas.width = canvas.height = 0;
    },
    [],
  );

  const markUnder = (event: MouseEvent) => {
    const box = canvasRef.current!.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0)) return null;
    return markAt(shapes, toNormPoint(event.clientX, event.clientY, box));
  };

  const follow = (event: PointerEvent) => {
    const mark = markUnder(event);
    if (mark?.id === under?.id) return;
    setUnder(mark);
    latest.current.onHover(mark?.id ?? null);
  };

  const leave = () => {
    if (!under) return;
    setUnder(null);
    latest.current.onHover(null);
  };

  const click = (event: MouseEvent) => {
    const mark = markUnder(event);
    if (mark) latest.current.onMarkClick(mark);
  };

  return (
    <canvas
      ref={canvasRef}
      class={erasing ? (pointed ? "marks-layer interactive over-mark" : "marks-layer interactive") : "marks-layer"}
      title={pointed ? markTooltip(pointed) : undefined}
      onPointerMove={erasing ? follow : undefined}
      onPointerLeave={erasing ? leave : undefined}
      onClick={erasing ? click : undefined}
    />
  );
});
