import { describe, expect, it, vi } from "vitest";
import type { SearchAnswer } from "../../host/textIndex";
import { DocumentSearch } from "./documentSearch";
import { FindHighlights } from "./findHighlights";

/** A host whose answers the test gives, one per search call, in the order the calls came. */
function setUp(pageCount: number) {
  const calls: Array<{
    query: string;
    from: number;
    after: number;
    waited: boolean;
    answer: (value: SearchAnswer) => void;
    fail: (error: Error) => void;
  }> = [];
  const host = {
    search: vi.fn(
      (_index: number, query: string, from: number, after: number, waited: boolean) =>
        new Promise<SearchAnswer>((answer, fail) => calls.push({ query, from, after, waited, answer, fail })),
    ),
  };
  const highlights = new FindHighlights();
  const goToPage = vi.fn();
  const search = new DocumentSearch({ host, index: () => Promise.resolve(7), highlights, pageCount, goToPage, onChange: () => {} });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  /** Answers the latest call with `pages` counted and `matches` among them. */
  const answer = async (pages: Array<[number, number]>, matches: Array<[number, number]>, next: number, complete: boolean) => {
    await settle();
    calls.at(-1)!.answer({ pages, matches, next, complete });
    await settle();
  };
  return { search, host, highlights, goToPage, calls, answer, settle };
}

describe("DocumentSearch", () => {
  it("counts the pages the host has, then follows it as more pages get their text", async () => {
    const { search, host, goToPage, answer, calls } = setUp(4);
    search.search("Zebra", 3);
    await answer([[1, 2]], [[2, 2]], 2, false);
    expect(host.search).toHaveBeenCalledWith(7, "zebra", 3, 0, true);
    // Pages 3 and 4 come first in this search's order: no match is certain yet.
    expect(search.view()).toMatchObject({ total: 2, current: null, complete: false });
    expect(goToPage).not.toHaveBeenCalled();
    expect(calls.at(-1)).toMatchObject({ after: 2, from: 3 });
    await answer([[3, 4]], [[4, 1]], 4, true);
    expect(search.view()).toMatchObject({ total: 3, current: 1, complete: true });
    expect(goToPage).toHaveBeenLastCalledWith(4);
    // From page 3 the order is page 4, then round to page 2's two matches.
    search.next();
    expect(search.view().current).toBe(2);
    expect(goToPage).toHaveBeenLastCalledWith(2);
  });

  it("has the host hurry only while the reader waits for a match to go to", async () => {
    const { search, calls, answer } = setUp(3);
    search.search("fox", 1);
    await answer([[1, 1]], [[1, 1]], 1, false);
    // The first match is shown: the count goes on in the background.
    expect(search.view().current).toBe(1);
    expect(calls.at(-1)).toMatchObject({ after: 1, waited: false });
    // Asking for the next match before it is known makes the reader wait again.
    search.next();
    await answer([[2, 2]], [], 2, false);
    expect(calls.at(-1)).toMatchObject({ after: 2, waited: true });
  });

  it("goes on from the match shown when the query changes, wherever the view is", async () => {
    const { search, calls, answer, settle } = setUp(10);
    search.search("s", 2);
    await answer([[1, 10]], [[6, 1], [9, 4]], 10, true);
    expect(search.view().current).toBe(1);
    // The view still reports page 2 (it has not scrolled yet): the longer query starts at page 6.
    search.search("st", 2);
    await settle();
    expect(calls.at(-1)).toMatchObject({ query: "st", from: 6 });
    // After an empty result nothing is shown, so the page given is the start again.
    await answer([[1, 10]], [], 10, true);
    search.search("stx", 4);
    await settle();
    expect(calls.at(-1)).toMatchObject({ query: "stx", from: 4 });
  });

  it("drops an old query's late answers, and says when nothing matched", async () => {
    const { search, calls, answer, settle } = setUp(2);
    search.search("fox", 1);
    await settle();
    const old = calls[0]!;
    search.search("okapi", 1);
    old.answer({ pages: [[1, 2]], matches: [[1, 9]], next: 2, complete: true });
    await answer([[1, 2]], [], 2, true);
    expect(search.view()).toMatchObject({ query: "okapi", total: 0, current: null, complete: true, active: true });
    expect(calls).toHaveLength(2);
  });

  it("tells why a search failed, and clears on an empty query", async () => {
    const { search, calls, highlights, settle } = setUp(2);
    search.search("lion", 1);
    await settle();
    calls[0]!.fail(new Error("text index 7 is not open"));
    await settle();
    expect(search.view()).toMatchObject({ error: "text index 7 is not open", complete: false });
    search.search("  ", 1);
    expect(search.view()).toMatchObject({ active: false, error: null });
    expect(highlights.forPage(1).query).toBe("");
  });
});
