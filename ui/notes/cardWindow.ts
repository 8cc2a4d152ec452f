// Which cards of a long list are drawn: those in and near the list's view, the rest stood in for by their known or estimated heights.

/** Cards before a card's top edge are summed from this table: `offsets[i]` is card i's top, `offsets[n]` the whole height. */
export function cardOffsets(ids: readonly string[], heights: ReadonlyMap<string, number>, estimate: number): Float64Array {
  const offsets = new Float64Array(ids.length + 1);
  for (let i = 0; i < ids.length; i++) offsets[i + 1] = offsets[i] + (heights.get(ids[i]) ?? estimate);
  return offsets;
}

/** The height to assume for a card not yet drawn: the mean of those drawn, or `fallback` before any. */
export function estimatedHeight(heights: ReadonlyMap<string, number>, fallback: number): number {
  if (heights.size === 0) return fallback;
  let sum = 0;
  for (const height of heights.values()) sum += height;
  return sum / heights.size;
}

/** The first index whose card ends below `y` (cards.length when none does). */
function firstEndingBelow(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

export interface CardWindow {
  /** First card drawn. */
  first: number;
  /** One past the last card drawn. */
  end: number;
}

/**
 * The cards that meet the span [top, top + height] widened by `margin` on both
 * sides; positions are measured from the top of the first card.
 */
export function cardWindow(offsets: Float64Array, top: number, height: number, margin: number): CardWindow {
  const count = offsets.length - 1;
  const first = firstEndingBelow(offsets, top - margin);
  let end = firstEndingBelow(offsets, top + height + margin);
  if (end < count) end++;
  return { first: Math.min(first, count), end: Math.max(end, Math.min(first, count)) };
}
