// The width a page may take in the scrolling area without scrolling sideways, followed as the window
// and the panels beside the area change.
import type { RefObject } from "preact";
import { useLayoutEffect, useState } from "preact/hooks";

/**
 * Kept free for a vertical scrollbar whether or not one shows: the room then does not change
 * when the bar comes or goes with the zoom, so the fitted zoom cannot swing back and forth.
 */
const scrollbarAllowance = 16;

export function usePageRoom(area: RefObject<HTMLElement>): number {
  const [room, setRoom] = useState(0);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    const measure = () => {
      const style = getComputedStyle(element);
      const padding = (Number.parseFloat(style.paddingLeft) || 0) + (Number.parseFloat(style.paddingRight) || 0);
      setRoom(Math.max(0, element.offsetWidth - padding - scrollbarAllowance));
    };
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => observer?.disconnect();
  }, [area]);
  return room;
}
