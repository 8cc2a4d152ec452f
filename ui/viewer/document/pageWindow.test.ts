// Which pages stand as elements, and the space that keeps every page where the layout places it.
import { describe, expect, it } from "vitest";
import { layoutPages } from "./pageLayout";
import { neededPages, nextPageWindow, sparePages, spaceAround } from "./pageWindow";

// 100 pages of 1,000 px in a column with 32 px of padding and gaps: page n starts at 32 + (n - 1) × 1,032.
const slots = layoutPages(Array<number>(100).fill(800), 1.25, 32, 32);
const top = (page: number) => 32 + (page - 1) * 1032;

describe("the pages a view needs", () => {
  it.each([
    { case: "at the top, a view's height below it", from: 0, to: 800, needed: { first: 1, last: 2 } },
    { case: "in the middle, a view's height either side", from: top(50), to: top(50) + 800, needed: { first: 49, last: 51 } },
    { case: "in a gap, the pages on both sides of the reach", from: top(50) - 20, to: top(50) + 2000, needed: { first: 48, last: 53 } },
    { case: "at the end, up to the last page", from: top(100), to: top(100) + 1000, needed: { first: 99, last: 100 } },
    { case: "beyond the end, the last page", from: 10 ** 7, to: 10 ** 7 + 800, needed: { first: 100, last: 100 } },
  ])("$case", ({ from, to, needed }) => {
    expect(neededPages(slots, from, to)).toEqual(needed);
  });

  it("keeps the pages standing while they still hold what is needed, and widens by the spare pages when not", () => {
    const first = nextPageWindow(null, { first: 49, last: 51 }, 100);
    expect(first).toEqual({ first: 49 - sparePages, last: 51 + sparePages });
    expect(nextPageWindow(first, { first: 45, last: 47 }, 100)).toEqual(first);
    expect(nextPageWindow(first, { first: 20, last: 22 }, 100)).toEqual({ first: 20 - sparePages, last: 22 + sparePages });
    // A shorter document than the one before: the window starts over within it.
    expect(nextPageWindow({ first: 500, last: 520 }, { first: 1, last: 2 }, 3)).toEqual({ first: 1, last: 3 });
  });
});

describe("the space around the pages that stand", () => {
  it.each([
    { window: { first: 1, last: 100 }, above: 0, below: 0 },
    { window: { first: 1, last: 10 }, above: 0, below: 90 * 1032 - 32 },
    { window: { first: 41, last: 60 }, above: 40 * 1032 - 32, below: 40 * 1032 - 32 },
    { window: { first: 91, last: 100 }, above: 90 * 1032 - 32, below: 0 },
  ])("pages $window.first to $window.last", ({ window, above, below }) => {
    const space = spaceAround(slots, window, 32);
    expect(space).toEqual({ above, below });
    // The space and its gap put the first page that stands where the layout does.
    if (window.first > 1) expect(32 + space.above + 32).toBe(top(window.first));
  });
});
