import { describe, expect, it, vi } from "vitest";
import { FindHighlights } from "./findHighlights";

describe("FindHighlights", () => {
  it("tells only the pages concerned, and a reveal is acted on once", () => {
    const highlights = new FindHighlights();
    const [page2, page5] = [vi.fn(), vi.fn()];
    highlights.subscribe(2, page2);
    highlights.subscribe(5, page5);
    highlights.show("zebra", { page: 2, index: 1 }, true);
    expect([page2.mock.calls.length, page5.mock.calls.length]).toEqual([1, 1]); // a new query: every page
    expect(highlights.forPage(5)).toMatchObject({ query: "zebra", current: null, reveal: null });
    const { current, reveal } = highlights.forPage(2);
    expect(current).toBe(1);
    expect(highlights.take(reveal!)).toBe(true);
    expect(highlights.take(reveal!)).toBe(false);

    highlights.show("zebra", { page: 5, index: 0 }, true);
    expect([page2.mock.calls.length, page5.mock.calls.length]).toEqual([2, 2]); // the old page and the new one
    highlights.show("zebra", { page: 5, index: 1 }, true);
    expect([page2.mock.calls.length, page5.mock.calls.length]).toEqual([2, 3]);
  });

  it("asks for a highlight only of a match on a page shown now", () => {
    const highlights = new FindHighlights();
    highlights.show("zebra", { page: 9, index: 0 });
    highlights.requestHighlight();
    expect(highlights.forPage(9).highlight).toBeNull();
    const unsubscribe = highlights.subscribe(9, () => {});
    highlights.requestHighlight();
    const key = highlights.forPage(9).highlight;
    expect(key).not.toBeNull();
    expect(highlights.take(key!)).toBe(true);
    unsubscribe();
    expect(highlights.isLive(9)).toBe(false);
  });
});
