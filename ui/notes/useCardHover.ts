// Entering and leaving a card, also when the element under the pointer is taken away.
import type { RefObject } from "preact";
import { useEffect, useRef } from "preact/hooks";

/**
 * WebKit sends no mouseleave to the card when the element under a resting pointer
 * is removed (the editor closing after Save, Cancel or a key), so the hover would
 * outlive the pointer. While the card counts as hovered, the first move whose
 * target lies outside it ends the hover as a mouseleave would.
 */
export function useCardHover(card: RefObject<HTMLElement>, onHoverChange: (inside: boolean) => void) {
  const latest = useRef(onHoverChange);
  latest.current = onHoverChange;
  const stopWatching = useRef<(() => void) | null>(null);

  const leave = () => {
    if (!stopWatching.current) return;
    stopWatching.current();
    stopWatching.current = null;
    latest.current(false);
  };

  const enter = () => {
    if (stopWatching.current) return;
    const onMove = (event: MouseEvent) => {
      if (!card.current?.contains(event.target as Node)) leave();
    };
    document.addEventListener("mousemove", onMove, true);
    stopWatching.current = () => document.removeEventListener("mousemove", onMove, true);
    latest.current(true);
  };

  useEffect(() => () => stopWatching.current?.(), []);

  return { onMouseEnter: enter, onMouseLeave: leave };
}
