// Which edges of the toolbar's scrolling groups hide controls.
import { describe, expect, it } from "vitest";
import { hiddenEdges } from "./SideScroller";

describe("hiddenEdges", () => {
  it.each([
    ["everything fits", 0, 600, 600, ""],
    ["a rounding sliver is no overflow", 0, 600, 600.4, ""],
    ["scrolled to the start of wider content", 0, 400, 600, "after"],
    ["scrolled into the middle", 100, 400, 600, "before after"],
    ["scrolled to the end", 200, 400, 600, "before"],
    ["at the end but for a rounding sliver", 199.6, 400, 600, "before"],
  ])("%s", (_, scrollLeft, clientWidth, scrollWidth, edges) => {
    expect(hiddenEdges(scrollLeft, clientWidth, scrollWidth)).toBe(edges);
  });
});
