import { describe, expect, it } from "vitest";
import { currentPageAt, keptScrollTop, layoutPages, visiblePages } from "./pageLayout";

// Three letter pages and a landscape one at 125%, with 32 px padding and gaps.
const slots = layoutPages([792, 792, 792, 612], 1.25, 32, 32);

describe("layoutPages", () => {
  it("starts at the padding and adds each page's height and the gap", () => {
    expect(slots).toEqual([
      { offset: 32, height: 990 },
      { offset: 1054, height: 990 },
      { offset: 2076, height: 990 },
      { offset: 3098, height: 765 },
    ]);
  });
});

describe("currentPageAt", () => {
  // Page centres: 527, 1549, 2571, 3480.5.
  it.each([
    ["the top of the document", 0, 1],
    ["inside page 2", 1500, 2],
    ["in the gap between pages 2 and 3, nearer page 2's centre", 2059, 2],
    ["in the gap, nearer page 3's centre", 2061, 3],
    ["exactly between two centres: the lower page number", 2060, 2],
    ["past the end", 99_999, 4],
  ])("%s", (_, probe, page) => {
    expect(currentPageAt(slots, probe)).toBe(page);
  });

  it("is page 1 for a one-page document", () => {
    expect(currentPageAt(layoutPages([792], 1, 32, 32), 5000)).toBe(1);
  });
});

describe("visiblePages", () => {
  it.each([
    ["one page filling the view", 100, 900, [1]],
    ["two pages, the more visible first", 900, 1800, [2, 1]],
    ["equal shares: the lower page first", 1022 - 400, 1022 + 32 + 400, [1, 2]],
    ["only the gap", 1023, 1053, []],
    ["three pages", 1000, 3200, [2, 3, 4, 1]],
  ])("%s", (_, top, bottom, expected) => {
    expect(visiblePages(slots, top, bottom)).toEqual(expected);
  });
});

describe("keeping the page in view still while sizes arrive", () => {
  // Four pages estimated at 100 high, then the real sizes: page 2 is 300 high.
  const before = layoutPages([100, 100, 100, 100], 1, 32, 32);
  const after = layoutPages([100, 300, 100, 100], 1, 32, 32);

  it.each([
    { case: "a page below the corrected one is in view: it moves with the frames above", scrollTop: 300, kept: 500 },
    { case: "the corrected page itself is at the top: its top edge stays put", scrollTop: 180, kept: 180 },
    { case: "the view is above every change", scrollTop: 10, kept: 10 },
    { case: "in the gap above page 3, the page below the gap is kept", scrollTop: 270, kept: 470 },
  ])("$case", ({ scrollTop, kept }) => {
    expect(keptScrollTop(before, after, scrollTop)).toBe(kept);
  });

  it("leaves the scroll alone for a layout of another page count", () => {
    expect(keptScrollTop(before, after.slice(0, 3), 300)).toBe(300);
  });
});
