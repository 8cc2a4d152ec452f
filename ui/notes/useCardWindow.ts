// Draws only the cards in and near the list's view: follows the scroll, measures the cards drawn, and keeps the view still as estimates become measurements.
import type { RefObject } from "preact";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { cardOffsets, cardWindow, estimatedHeight, type CardWindow } from "./cardWindow";

/** Cards drawn above and below the view, in pixels, so that a scroll of a screen shows no blank. */
const MARGIN = 800;
/** A card's height before any has been measured: a meta row, a quote and a line of note. */
const FIRST_ESTIMATE = 110;
/** The view's height assumed before the list has been laid out. */
const UNLAID_VIEW = 1200;

export interface CardWindowState extends CardWindow {
  /** Space standing in for the cards above and below those drawn. */
  before: number;
  after: number;
  /** Records a drawn card element so that its height is known; returns the function that forgets it. */
  measure(id: string, card: HTMLElement): () => void;
  /** Scrolls the list smoothly so that the card at `index`, drawn or not, comes into view. */
  reveal(index: number): void;
}

function viewOf(list: HTMLElement | null) {
  if (!list || list.clientHeight === 0) return { top: 0, height: UNLAID_VIEW };
  return { top: list.scrollTop, height: list.clientHeight };
}

export function useCardWindow(list: RefObject<HTMLElement>, ids: readonly string[]): CardWindowState {
  const heights = useRef(new Map<string, number>());
  // Bumped when a measurement changes the layout, so the offsets are summed again.
  const [measured, setMeasured] = useState(0);
  const [view, setView] = useState(() => viewOf(null));

  const offsets = useMemo(
    () => cardOffsets(ids, heights.current, estimatedHeight(heights.current, FIRST_ESTIMATE)),
    [ids, measured],
  );
  const window = cardWindow(offsets, view.top, view.height, MARGIN);
  const latest = useRef({ offsets, window, ids });
  latest.current = { offsets, window, ids };

  useEffect(() => {
    const element = list.current;
    if (!element) return;
    const follow = () => {
      const next = viewOf(element);
      setView((current) => (current.top === next.top && current.height === next.height ? current : next));
    };
    follow();
    element.addEventListener("scroll", follow, { passive: true });
    const resizes = new ResizeObserver(follow);
    resizes.observe(element);
    return () => {
      element.removeEventListener("scroll", follow);
      resizes.disconnect();
    };
  }, [list]);

  // One observer for every drawn card: a card's height changes when its note,
  // editor or the pane's width changes, and the first time it is drawn.
  const [observer] = useState(() =>
    typeof ResizeObserver === "undefined"
      ? null
      : new ResizeObserver((entries) => {
          const element = list.current;
          const { offsets: before, window: shown, ids: order } = latest.current;
          const firstInView = element ? cardWindow(before, element.scrollTop, 0, 0).first : 0;
          let shiftAbove = 0;
          let changed = false;
          for (const entry of entries) {
            const card = entry.target as HTMLElement;
            const id = card.dataset.cardId!;
            const height = card.offsetHeight;
            // A card taken out of the document measures 0; it keeps its last height.
            if (height === 0 || heights.current.get(id) === height) continue;
            const index = order.indexOf(id, shown.first);
            if (index >= 0 && index < firstInView) shiftAbove += height - (before[index + 1] - before[index]);
            heights.current.set(id, height);
            changed = true;
          }
          if (!changed) return;
          // Cards above the view that grew or shrank would push what is read; WebKit
          // does not anchor the scroll, so the list moves by the same amount.
          if (element && shiftAbove !== 0) element.scrollTop += shiftAbove;
          setMeasured((count) => count + 1);
        }),
  );
  useEffect(() => () => observer?.disconnect(), [observer]);

  const [measure] = useState(() => (id: string, card: HTMLElement) => {
    card.dataset.cardId = id;
    observer?.observe(card);
    return () => observer?.unobserve(card);
  });

  const reveal = (index: number) => {
    const element = list.current;
    if (!element || index < 0 || index >= latest.current.ids.length) return;
    const { offsets: at } = latest.current;
    const top = at[index];
    const bottom = at[index + 1];
    const viewTop = element.scrollTop;
    const viewBottom = viewTop + element.clientHeight;
    if (top >= viewTop && bottom <= viewBottom) return;
    const target = top < viewTop ? top : Math.min(top, bottom - element.clientHeight);
    element.scrollTo({ top: target, behavior: "smooth" });
  };

  const count = ids.length;
  return {
    ...window,
    before: offsets[window.first],
    after: offsets[count] - offsets[window.end],
    measure,
    reveal,
  };
}
