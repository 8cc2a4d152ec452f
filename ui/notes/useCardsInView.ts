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

/**
 * `revealUndrawn` scrolls towards a listed card that is not drawn at the moment
 * (the list draws only the cards near its view) and says whether it is listed;
 * once that card is drawn, the least scroll above brings it wholly into view.
 */
export function useCardsInView(
  list: RefObject<HTMLElement>,
  hoveredId: string | null,
  activeId: string | null,
  revealUndrawn: (id: string) => boolean = () => false,
): CardTable {
  const cards = useRef(new Map<string, HTMLElement>());
  const pending = useRef<string | null>(null);
  const [table] = useState<CardTable>(() => ({
    register(id, card) {
      cards.current.set(id, card);
      return () => {
        // A newer card for the same identifier may already have taken the entry.
        if (cards.current.get(id) === card) cards.current.delete(id);
      };
    },
  }));

  const bringIntoView = (card: HTMLElement) => {
    const scroller = list.current;
    if (!scroller) return;
    const delta = leastScrollDelta(visibleSpan(scroller), card.getBoundingClientRect());
    if (delta !== 0) scroller.scrollTo({ top: scroller.scrollTop + delta, behavior: "smooth" });
  };

  useEffect(() => {
    const id = hoveredId ?? activeId;
    pending.current = null;
    if (id === null) return;
    const card = cards.current.get(id);
    if (card) bringIntoView(card);
    else if (revealUndrawn(id)) pending.current = id;
  }, [hoveredId, activeId, list]);

  // After every drawing: the card scrolled towards may have been drawn now.
  useEffect(() => {
    const card = pending.current === null ? undefined : cards.current.get(pending.current);
    if (!card) return;
    pending.current = null;
    bringIntoView(card);
  });

  return table;
}
