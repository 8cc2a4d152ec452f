import { describe, expect, it } from "vitest";
import { FindResults } from "./findResults";

/** Results over `counts` (page 1 first), started on `start`, with only `scanned` pages counted. */
function results(counts: number[], start: number, scanned = counts.map((_, i) => i + 1)): FindResults {
  const found = new FindResults(counts.length, start);
  for (const page of scanned) found.setCount(page, counts[page - 1]!);
  return found;
}

describe("FindResults", () => {
  it("orders matches from the start page, wrapping round to the pages before it", () => {
    const found = results([1, 0, 2, 0, 1], 3);
    const order = [found.first()!];
    for (let i = 0; i < 4; i++) order.push(found.next(order[order.length - 1]!)!);
    expect(order).toEqual([
      { page: 3, index: 0 },
      { page: 3, index: 1 },
      { page: 5, index: 0 },
      { page: 1, index: 0 },
      { page: 3, index: 0 },
    ]);
    expect(order.slice(0, 4).map((match) => found.ordinal(match))).toEqual([1, 2, 3, 4]);
    expect(found.total).toBe(4);
  });

  it("goes back from the first match to the last one", () => {
    const found = results([1, 0, 2, 0, 1], 3);
    expect(found.previous({ page: 3, index: 0 })).toEqual({ page: 1, index: 0 });
    expect(found.previous({ page: 3, index: 1 })).toEqual({ page: 3, index: 0 });
    expect(found.previous({ page: 5, index: 0 })).toEqual({ page: 3, index: 1 });
  });

  it("wraps a single match onto itself both ways", () => {
    const found = results([0, 1, 0], 1);
    const only = found.first()!;
    expect(found.next(only)).toEqual(only);
    expect(found.previous(only)).toEqual(only);
  });

  it("waits for pages not scanned yet instead of skipping them", () => {
    // Page 2 is not scanned: the match on page 4 may not be the next one.
    const found = results([1, 0, 0, 1], 1, [1, 3, 4]);
    expect(found.next({ page: 1, index: 0 })).toBeNull();
    expect(found.complete).toBe(false);
    found.setCount(2, 3);
    expect(found.next({ page: 1, index: 0 })).toEqual({ page: 2, index: 0 });
    expect(found.total).toBe(5);
    expect(found.complete).toBe(true);
  });

  it("knows no first match until one is certain, and none when nothing matches", () => {
    const pending = results([0, 0, 1], 1, [1, 3]);
    expect(pending.first()).toBeNull();
    const none = results([0, 0, 0], 2);
    expect(none.first()).toBeNull();
    expect(none.complete).toBe(true);
    expect(none.total).toBe(0);
  });

  it("counts a page once", () => {
    const found = results([2], 1);
    expect(found.setCount(1, 5)).toBe(false);
    expect(found.total).toBe(2);
  });
});
