// The table from annotation identifier to the card shown for it, and the scroll that keeps the hovered, else the active, card in view.
import type { RefObject } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { leastScrollDelta } from "./leastScroll";

export interface CardTable {
  /** Records the card element shown for `id`; the returned function removes it when the card goes. */
  register(id: string, card: HTMLElement): () => void;
}

function visibleSpan(list: HTMLElement) {
  const top = list.getBoundingClientRect().top + list.clientTop;
  return { top, bottom: top + list.clientHeight };
}

export function useCardsInView(
  list: RefObject<HTMLElement>,
  hoveredId: string | null,
  activeId: string | null,
): CardTable {
  const cards = useRef(new Map<string, HTMLElement>());
  const [table] = useState<CardTable>(() => ({
    register(id, card) {
      cards.current.set(id, card);
      return () => {
        // A newer card for the same identifier may already have taken the entry.
        if (cards.current.get(id) === card) cards.current.delete(id);
      };
    },
  }));

  useEffect(() => {
    const id = hoveredId ?? activeId;
    const card = id === null ? undefined : cards.current.get(id);
    const scroller = list.current;
    if (!card || !scroller) return;
    const delta = leastScrollDelta(visibleSpan(scroller), card.getBoundingClientRect());
    if (delta !== 0) scroller.scrollTo({ top: scroller.scrollTop + delta, behavior: "smooth" });
  }, [hoveredId, activeId, list]);

  return table;
}
