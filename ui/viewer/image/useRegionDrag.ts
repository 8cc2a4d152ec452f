// The Region gesture on a frame: press, drag with the pointer captured, and a rectangle of frame fractions on release.
import type { RefObject } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { NormRect } from "../../store/annotation";
import { toNormPoint } from "../page/frameCoordinates";
import { regionFromDrag, type RegionDrag } from "../page/regionDrag";

/**
 * Presses start a drag only while `enabled`. When the tool changes during a drag
 * (a tool key), the drag is cancelled at once: the rubber band goes and the
 * release that follows creates nothing.
 */
export function useRegionDrag(frameRef: RefObject<HTMLElement>, enabled: boolean, onRegion: (region: NormRect) => void) {
  const dragRef = useRef<RegionDrag | null>(null);
  const pointerRef = useRef<number | null>(null);
  const [drag, setDrag] = useState<RegionDrag | null>(null);
  const latest = useRef(onRegion);
  latest.current = onRegion;

  const pointAt = (event: PointerEvent) =>
    toNormPoint(event.clientX, event.clientY, frameRef.current!.getBoundingClientRect());

  const end = () => {
    const frame = frameRef.current;
    const pointer = pointerRef.current;
    if (frame && pointer !== null && frame.hasPointerCapture(pointer)) frame.releasePointerCapture(pointer);
    const finished = dragRef.current;
    dragRef.current = null;
    pointerRef.current = null;
    setDrag(null);
    return finished;
  };

  useLayoutEffect(() => {
    if (!enabled && dragRef.current) end();
  }, [enabled]);

  const onPointerDown = (event: PointerEvent) => {
    const frame = frameRef.current;
    if (!enabled || !frame) return;
    const box = frame.getBoundingClientRect();
    // A frame without area cannot measure a region.
    if (!(box.width > 0 && box.height > 0)) return;
    event.preventDefault();
    frame.setPointerCapture(event.pointerId);
    pointerRef.current = event.pointerId;
    const point = toNormPoint(event.clientX, event.clientY, box);
    dragRef.current = { start: point, current: point };
    setDrag(dragRef.current);
  };

  const onPointerMove = (event: PointerEvent) => {
    if (!enabled || !dragRef.current || !frameRef.current) return;
    dragRef.current = { ...dragRef.current, current: pointAt(event) };
    setDrag(dragRef.current);
  };

  const onPointerEnd = () => {
    if (!dragRef.current) return;
    const region = regionFromDrag(end()!);
    if (region) latest.current(region);
  };

  return {
    drag,
    handlers: { onPointerDown, onPointerMove, onPointerUp: onPointerEnd, onPointerCancel: onPointerEnd },
  };
}
