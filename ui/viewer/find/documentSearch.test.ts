import { describe, expect, it, vi } from "vitest";
import { DocumentSearch } from "./documentSearch";
import { FindHighlights } from "./findHighlights";
import type { PageListener, TextIndexer } from "./textIndexer";

/** An indexer whose pages arrive when the test says; `inHost` pages are answered by `hostCounts`. */
function setUp(options: { pageCount: number; inHost?: number[]; waiting?: Array<[number, string]>; hostCounts?: Array<[number, number]> }) {
  const listeners = new Set<PageListener>();
  const indexer = {
    complete: false,
    snapshot: () => ({ index: 1, inHost: new Set(options.inHost ?? []), waiting: new Map(options.waiting ?? []) }),
    onPage: (listener: PageListener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    prioritize: vi.fn(),
    start: vi.fn(),
  };
  let answer: (counts: Array<[number, number]>) => void = () => {};
  const host = { search: vi.fn(() => new Promise<Array<[number, number]>>((resolve) => (answer = resolve))) };
  const highlights = new FindHighlights();
  const goToPage = vi.fn();
  const search = new DocumentSearch({
    indexer: indexer as unknown as TextIndexer,
    host,
    highlights,
    pageCount: options.pageCount,
    goToPage,
    onChange: () => {},
  });
  const extract = (page: number, folded: string) => listeners.forEach((listener) => listener(page, folded));
  const hostAnswers = async () => {
    answer(options.hostCounts ?? []);
    await Promise.resolve();
    await Promise.resolve();
  };
  return { search, indexer, host, highlights, goToPage, extract, hostAnswers, listeners };
}

describe("DocumentSearch", () => {
  it("counts stored pages in the host and the rest as the text pass reaches them", async () => {
    const { search, indexer, host, extract, hostAnswers, goToPage } = setUp({
      pageCount: 4,
      inHost: [1, 2],
      waiting: [[3, "a zebra"]],
      hostCounts: [[2, 2]],
    });
    search.search("Zebra", 1);
    expect(host.search).toHaveBeenCalledWith(1, "zebra");
    expect(indexer.prioritize).toHaveBeenCalledWith(1);
    // Page 3 is counted, but pages 1 and 2 are still with the host: no match is certain yet.
    expect(search.view()).toMatchObject({ total: 1, current: null, complete: false });
    await hostAnswers();
    expect(search.view()).toMatchObject({ total: 3, current: 1, complete: false });
    expect(goToPage).toHaveBeenLastCalledWith(2);
    extract(4, "zebra zebra");
    expect(search.view()).toMatchObject({ total: 5, current: 1, complete: true });
  });

  it("starts from the current page, and a new query drops the old one's late answers", async () => {
    const { search, extract, hostAnswers, listeners } = setUp({ pageCount: 3, hostCounts: [[1, 9]] });
    search.search("fox", 2);
    search.search("wolf", 2);
    expect(listeners.size).toBe(1);
    extract(1, "wolf");
    extract(2, "none");
    extract(3, "wolf fox");
    await hostAnswers();
    expect(search.view()).toMatchObject({ total: 2, current: 1, complete: true });
    // From page 2 the order is page 3, then round to page 1, then back to page 3.
    search.next();
    expect(search.view().current).toBe(2);
    search.next();
    expect(search.view().current).toBe(1);
  });

  it("says there is nothing once every page is counted without a match, and clears on an empty query", () => {
    const { search, extract, highlights } = setUp({ pageCount: 2 });
    search.search("okapi", 1);
    extract(1, "zebra");
    extract(2, "lion");
    expect(search.view()).toMatchObject({ total: 0, current: null, complete: true, active: true });
    search.search("  ", 1);
    expect(search.view().active).toBe(false);
    expect(highlights.forPage(1).query).toBe("");
  });
});
