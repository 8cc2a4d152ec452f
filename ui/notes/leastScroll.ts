// How far a scrolling list must move so that one of its items is wholly in view.

/** A vertical extent in one coordinate space: `top` above `bottom`. */
export interface Span {
  top: number;
  bottom: number;
}

/**
 * The smallest change of scroll position (positive scrolls down) that brings
 * `item` inside `view`; 0 when it is already fully visible. An item taller than
 * the view is brought in by its top, where its text begins.
 */
export function leastScrollDelta(view: Span, item: Span): number {
  if (item.top < view.top) return item.top - view.top;
  if (item.bottom > view.bottom) return Math.min(item.bottom - view.bottom, item.top - view.top);
  return 0;
}
