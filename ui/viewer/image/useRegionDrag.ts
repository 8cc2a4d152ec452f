// The Region gesture on a frame: press, drag with the pointer captured, and a rectangle of frame fractions on release.
import type { RefObject } from "preact";
import { useRef, useState } from "preact/hooks";
import type { NormRect } from "../../store/annotation";
import { toNormPoint } from "../page/frameCoordinates";
import { regionFromDrag, type RegionDrag } from "../page/regionDrag";

/**
 * Presses start a drag only while `enabled`; a drag under way still ends on
 * release or cancel after the tool has changed, so no rubber band is left behind.
 */
export function useRegionDrag(frameRef: RefObject<HTMLElement>, enabled: boolean, onRegion: (region: NormRect) => void) {
  const dragRef = useRef<RegionDrag | null>(null);
  const [drag, setDrag] = useState<RegionDrag | null>(null);
  const latest = useRef(onRegion);
  latest.current = onRegion;

  const pointAt = (event: PointerEvent) =>
    toNormPoint(event.clientX, event.clientY, frameRef.current!.getBoundingClientRect());

  const onPointerDown = (event: PointerEvent) => {
    if (!enabled || !frameRef.current) return;
    event.preventDefault();
    frameRef.current.setPointerCapture(event.pointerId);
    const point = pointAt(event);
    dragRef.current = { start: point, current: point };
    setDrag(dragRef.current);
  };

  const onPointerMove = (event: PointerEvent) => {
    if (!enabled || !dragRef.current || !frameRef.current) return;
    dragRef.current = { ...dragRef.current, current: pointAt(event) };
    setDrag(dragRef.current);
  };

  const onPointerEnd = (event: PointerEvent) => {
    const finished = dragRef.current;
    if (!finished) return;
    const frame = frameRef.current;
    if (frame?.hasPointerCapture(event.pointerId)) frame.releasePointerCapture(event.pointerId);
    dragRef.current = null;
    setDrag(null);
    const region = regionFromDrag(finished);
    if (region) latest.current(region);
  };

  return {
    drag,
    handlers: { onPointerDown, onPointerMove, onPointerUp: onPointerEnd, onPointerCancel: onPointerEnd },
  };
}
