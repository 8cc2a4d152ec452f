// The freehand layer over one page box: draws the page's strokes, captures new ones while Draw is current, and offers hit boxes otherwise.
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { Annotation, NormPoint, Stroke } from "../store/annotation";
import { finishedStroke, pointIn } from "./capture";
import { PaintSurface } from "./paintSurface";
import { StrokeHitBoxes } from "./StrokeHitBoxes";
import "./paint.css";

export interface PaintLayerProps {
  /** The page box on screen, in CSS pixels. */
  width: number;
  height: number;
  /** True while the Draw tool is current. */
  active: boolean;
  color: string;
  /** Width of new strokes as a fraction of the page width. */
  brushWidth: number;
  activeOpacity: number;
  /** The page's freehand marks, in the host's list order. */
  paintAnnotations: Annotation[];
  hoveredId: string | null;
  activeId: string | null;
  onStrokeFinished: (stroke: Stroke, color: string) => void;
  /**
   * Given, the layer offers a hit box per stroke that reports hover and click.
   * A host that finds the stroke under the pointer by its geometry itself (a
   * PDF page's marks layer) leaves them out.
   */
  onHover?: (id: string | null) => void;
  onSelect?: (id: string) => void;
}

interface Capture {
  pointerId: number;
  points: NormPoint[];
}

export function PaintLayer(props: PaintLayerProps) {
  const { width, height, active } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const surfaceRef = useRef<PaintSurface | null>(null);
  const captureRef = useRef<Capture | null>(null);
  // Pointer events arrive between renders; they paint and commit with the inputs current then.
  const latest = useRef(props);
  latest.current = props;

  const repaint = () => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const surface = (surfaceRef.current ??= new PaintSurface(canvas));
    const { paintAnnotations, hoveredId, activeId, brushWidth, color, activeOpacity } = latest.current;
    const capture = captureRef.current;
    surface.paint(
      { width: latest.current.width, height: latest.current.height, marks: paintAnnotations, hoveredId, activeId },
      capture && { points: capture.points, width: brushWidth, color, opacity: activeOpacity },
      window.devicePixelRatio || 1,
    );
  };

  // Every render may bring new marks, emphasis, size or live colour; the surface repaints only what changed.
  useLayoutEffect(repaint);
  useEffect(() => () => surfaceRef.current?.release(), []);

  const pointerPoint = (event: PointerEvent) => {
    const canvas = canvasRef.current;
    return canvas ? pointIn(canvas.getBoundingClientRect(), event.clientX, event.clientY) : null;
  };

  // Commits the stroke under way (two points or more) and clears it.
  const endCapture = () => {
    const capture = captureRef.current;
    if (!capture) return;
    const canvas = canvasRef.current;
    if (canvas?.hasPointerCapture(capture.pointerId)) canvas.releasePointerCapture(capture.pointerId);
    captureRef.current = null;
    const { brushWidth, color, onStrokeFinished } = latest.current;
    const stroke = finishedStroke(capture.points, brushWidth);
    repaint();
    if (stroke) onStrokeFinished(stroke, color);
  };

  const onPointerDown = (event: PointerEvent) => {
    if (!latest.current.active) return;
    const capture = captureRef.current;
    // A second finger or pen while the first still draws does not restart its stroke.
    if (capture && capture.pointerId !== event.pointerId && canvasRef.current?.hasPointerCapture(capture.pointerId)) return;
    // Otherwise every press starts a stroke of its own: one whose release never
    // came ends here rather than taking this drag's points.
    endCapture();
    event.preventDefault();
    canvasRef.current?.setPointerCapture(event.pointerId);
    const point = pointerPoint(event);
    captureRef.current = { pointerId: event.pointerId, points: point ? [point] : [] };
    repaint();
  };

  const onPointerMove = (event: PointerEvent) => {
    const capture = captureRef.current;
    if (!latest.current.active || !capture || capture.pointerId !== event.pointerId) return;
    const point = pointerPoint(event);
    if (!point) return;
    capture.points.push(point);
    repaint();
  };

  // Release, cancel and a capture taken away (another window, a grab) all end the
  // stroke; a tool change during the drag does not drop it.
  const onPointerEnd = (event: PointerEvent) => {
    if (captureRef.current?.pointerId === event.pointerId) endCapture();
  };

  return (
    <>
      <canvas
        ref={canvasRef}
        class={active ? "paint-canvas interactive" : "paint-canvas"}
        style={{ width: `${width}px`, height: `${height}px` }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
        onLostPointerCapture={onPointerEnd}
      />
      {!active && props.onHover && props.onSelect && (
        <StrokeHitBoxes marks={props.paintAnnotations} onHover={props.onHover} onSelect={props.onSelect} />
      )}
    </>
  );
}
