// Which pages of a long document stand in the column as elements, and the space that stands in for the others.
import type { PagePosition } from "./pageLayout";

/** 1-based page numbers, both ends included. */
export interface PageWindow {
  first: number;
  last: number;
}

/** Pages kept beyond what the view needs on each side, so that a short scroll changes no elements. */
export const sparePages = 8;

/** The first page (0-based) for which `past` holds, pages being in column order; the page count when none does. */
function firstPast(slots: readonly PagePosition[], past: (slot: PagePosition) => boolean): number {
  let low = 0;
  let high = slots.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (past(slots[middle]!)) high = middle;
    else low = middle + 1;
  }
  return low;
}

/**
 * The pages that must stand as elements for a view from `top` to `bottom`:
 * those within one view's height above or below it. The page frames beyond
 * are only space, so that the cost of laying the column out does not grow
 * with the page count.
 */
export function neededPages(slots: readonly PagePosition[], top: number, bottom: number): PageWindow {
  if (slots.length === 0) return { first: 1, last: 0 };
  const reach = Math.max(bottom - top, 1);
  const first = Math.min(firstPast(slots, (slot) => slot.offset + slot.height > top - reach), slots.length - 1);
  const last = Math.max(first, firstPast(slots, (slot) => slot.offset >= bottom + reach) - 1);
  return { first: first + 1, last: last + 1 };
}

/** `current` while it still holds every page of `needed`, else `needed` widened by the spare pages. */
export function nextPageWindow(current: PageWindow | null, needed: PageWindow, pageCount: number): PageWindow {
  const clipped = current && { first: Math.max(1, current.first), last: Math.min(pageCount, current.last) };
  if (clipped && clipped.first <= needed.first && clipped.last >= needed.last && clipped.first <= clipped.last) return clipped;
  return { first: Math.max(1, needed.first - sparePages), last: Math.min(pageCount, needed.last + sparePages) };
}

/**
 * The heights of the space above and below the pages of `window`, each taking
 * one gap of the column, so that every page stands where `slots` places it.
 */
export function spaceAround(slots: readonly PagePosition[], window: PageWindow, gap: number): { above: number; below: number } {
  const first = slots[window.first - 1];
  const last = slots[window.last - 1];
  const end = slots.at(-1);
  if (!first || !last || !end) return { above: 0, below: 0 };
  const above = window.first > 1 ? first.offset - slots[0]!.offset - gap : 0;
  const below = window.last < slots.length ? end.offset + end.height - (last.offset + last.height) - gap : 0;
  return { above: Math.max(0, above), below: Math.max(0, below) };
}
