// Where each page sits in the scrolling area, which page is current and which are visible.

export interface PagePosition {
  /** Distance from the top of the area's content, top padding included, to the page's top edge. */
  offset: number;
  height: number;
}

/** Pages stacked top to bottom at `zoom`, after `padding`, `gap` apart. */
export function layoutPages(heights: readonly number[], zoom: number, padding: number, gap: number): PagePosition[] {
  let offset = padding;
  return heights.map((height) => {
    const slot = { offset, height: height * zoom };
    offset += slot.height + gap;
    return slot;
  });
}

/** The 1-based page whose centre is nearest `probe`; on a tie the lower page number. */
export function currentPageAt(slots: readonly PagePosition[], probe: number): number {
  let best = 0;
  let bestDistance = Infinity;
  slots.forEach((slot, index) => {
    const distance = Math.abs(slot.offset + slot.height / 2 - probe);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  });
  return best + 1;
}

/** The 1-based pages overlapping [top, bottom), the most visible first; on a tie the lower page number. */
export function visiblePages(slots: readonly PagePosition[], top: number, bottom: number): number[] {
  const shown: [number, number][] = [];
  slots.forEach((slot, index) => {
    const overlap = Math.min(bottom, slot.offset + slot.height) - Math.max(top, slot.offset);
    if (overlap > 0) shown.push([index + 1, overlap]);
  });
  return shown.sort((a, b) => b[1] - a[1] || a[0] - b[0]).map(([page]) => page);
}

/**
 * The scroll position that keeps the page at the top of the view (the first
 * one whose bottom edge lies below `scrollTop`) at the same place on screen
 * once the pages are laid out at `after` instead of `before`.
 */
export function keptScrollTop(before: readonly PagePosition[], after: readonly PagePosition[], scrollTop: number): number {
  let low = 0;
  let high = before.length - 1;
  if (high < 0 || after.length !== before.length) return scrollTop;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (before[middle].offset + before[middle].height > scrollTop) high = middle;
    else low = middle + 1;
  }
  return Math.max(0, scrollTop + after[low].offset - before[low].offset);
}

/** Pages are scrolled to this far above their top edge. */
export const pageScrollMargin = 24;
