import { describe, expect, it } from "vitest";
import { layoutPages } from "../document/pageLayout";
import { comparePositions, positionAt, scrollTopFor } from "./documentPosition";

// Three pages 100, 200 and 100 px tall at zoom 1, 32 px padding and gaps: offsets 32, 164, 396.
const slots = layoutPages([100, 200, 100], 1, 32, 32);

describe("document positions", () => {
  it.each([
    [{ page: 1, y: null }, 8],
    [{ page: 2, y: null }, 140],
    [{ page: 2, y: 0.5 }, 264],
    [{ page: 3, y: 0 }, 396],
    [{ page: 4, y: null }, null],
    [{ page: 0, y: null }, null],
  ])("scrolls to %j at %s", (position, top) => {
    expect(scrollTopFor(slots, position)).toBe(top);
  });

  it.each([
    [0, { page: 1, y: -0.32 }],
    [82, { page: 1, y: 0.5 }],
    // In the gap below page 1, still page 1, past its bottom.
    [150, { page: 1, y: 1.18 }],
    [164, { page: 2, y: 0 }],
    [5000, { page: 3, y: 46.04 }],
  ])("reads scroll position %s as %j", (top, expected) => {
    const position = positionAt(slots, top)!;
    expect(position.page).toBe(expected.page);
    expect(position.y).toBeCloseTo(expected.y, 5);
  });

  it("gives back the scroll position it was read from, on any page", () => {
    for (const top of [0, 40, 163, 164, 300, 395, 450]) expect(scrollTopFor(slots, positionAt(slots, top)!)).toBeCloseTo(top, 6);
  });

  it("has no position in an empty document", () => {
    expect(positionAt([], 10)).toBeNull();
  });

  it("orders by page, then by depth on the page, a whole page as its top", () => {
    const ordered = [
      { page: 1, y: 0.9 },
      { page: 2, y: null },
      { page: 2, y: 0.1 },
      { page: 10, y: 0 },
    ];
    const shuffled = [ordered[2]!, ordered[0]!, ordered[3]!, ordered[1]!];
    expect(shuffled.sort(comparePositions)).toEqual(ordered);
  });
});
