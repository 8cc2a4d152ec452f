// A place in the document that outlives zoom changes: a page and how far down it, as a fraction of its height.
import { pageScrollMargin, type PagePosition } from "../document/pageLayout";

export interface DocumentPosition {
  /** 1-based page number. */
  page: number;
  /** Fraction of the page's height from its top edge; null for the page as a whole. */
  y: number | null;
}

/** The area's scroll position that shows `position` at the top: a whole page keeps the usual margin above it. */
export function scrollTopFor(slots: readonly PagePosition[], position: DocumentPosition): number | null {
  const slot = slots[position.page - 1];
  if (!slot) return null;
  return position.y === null ? slot.offset - pageScrollMargin : slot.offset + position.y * slot.height;
}

/** The position at `scrollTop`: the last page starting at or above it, and how far down that page it lies. */
export function positionAt(slots: readonly PagePosition[], scrollTop: number): DocumentPosition | null {
  if (slots.length === 0) return null;
  let low = 0;
  let high = slots.length - 1;
  // Slots are in page order and offsets only grow: a binary search keeps this cheap on thousands of pages.
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (slots[middle]!.offset <= scrollTop) low = middle;
    else high = middle - 1;
  }
  const slot = slots[low]!;
  return { page: low + 1, y: slot.height > 0 ? (scrollTop - slot.offset) / slot.height : 0 };
}

/** Orders two positions in reading order; a whole page counts as its top. */
export function comparePositions(a: DocumentPosition, b: DocumentPosition): number {
  return a.page - b.page || (a.y ?? 0) - (b.y ?? 0);
}
