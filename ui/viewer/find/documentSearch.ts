// One search of the open document at a time: the host counts the matches on every page with text
// and answers again as more pages get theirs (it extracts from where the search starts first);
// the current match moves through them in order, and the pages are told what to show.
import type { TextIndexHost } from "../../host/textIndex";
import type { FindHighlights } from "./findHighlights";
import { foldQuery } from "./foldText";
import { FindResults, type MatchPosition } from "./findResults";

export interface SearchView {
  /** The query as matched (folded). */
  query: string;
  /** Matches counted so far. */
  total: number;
  /** The current match's number, or null before the first one is known. */
  current: number | null;
  /** Every page has been counted. */
  complete: boolean;
  /** A query is being searched (it may have finished). */
  active: boolean;
  /** Why the search could not go on, when it could not. */
  error: string | null;
}

type Move = "first" | "next" | "previous";

export interface DocumentSearchDeps {
  host: Pick<TextIndexHost, "search">;
  /** The host's index of the open document, opened on first need. */
  index: () => Promise<number>;
  highlights: FindHighlights;
  pageCount: number;
  /** Brings a page into view; the page itself then scrolls to its current match. */
  goToPage: (page: number) => void;
  onChange: () => void;
}

export class DocumentSearch {
  private generation = 0;
  private query = "";
  private results: FindResults | null = null;
  private current: MatchPosition | null = null;
  private pending: Move | null = null;
  private error: string | null = null;

  constructor(private readonly deps: DocumentSearchDeps) {}

  view(): SearchView {
    const results = this.results;
    return {
      query: this.query,
      total: results?.total ?? 0,
      current: results && this.current ? results.ordinal(this.current) : null,
      complete: results?.complete ?? false,
      active: results !== null,
      error: this.error,
    };
  }

  /**
   * Searches `text` from the page of the match shown, or from `startPage` when none is shown;
   * whatever was searched before is dropped. Going on from the match shown keeps typing
   * deterministic: a longer query's first match is never before its prefix's, so the result does
   * not depend on whether the view had already moved to the prefix's match when the key came.
   */
  search(text: string, startPage: number): void {
    const generation = ++this.generation;
    const { highlights, pageCount } = this.deps;
    startPage = this.current?.page ?? startPage;
    this.query = foldQuery(text);
    this.current = null;
    this.error = null;
    if (this.query === "") {
      this.results = null;
      this.pending = null;
      highlights.clear();
      this.deps.onChange();
      return;
    }
    const results = (this.results = new FindResults(pageCount, startPage));
    this.pending = "first";
    highlights.show(this.query, null);
    this.deps.onChange();
    void this.follow(generation, this.query, results, startPage);
  }

  next(): void {
    this.move("next");
  }

  previous(): void {
    this.move("previous");
  }

  /** Asks the current match's page to make a highlight of it. */
  highlightCurrent(): void {
    if (this.current) this.deps.highlights.requestHighlight();
  }

  close(): void {
    this.search("", 1);
  }

  /** Takes the host's answers for one query until every page is counted or a newer query starts. */
  private async follow(generation: number, query: string, results: FindResults, from: number): Promise<void> {
    const current = () => generation === this.generation;
    try {
      const index = await this.deps.index();
      for (let after = 0; current(); ) {
        // The host hurries its text extraction only while the reader waits for a match to go to.
        const answer = await this.deps.host.search(index, query, from, after, this.pending !== null);
        if (!current()) return;
        const counts = new Map(answer.matches);
        for (const [first, last] of answer.pages) {
          for (let page = first; page <= last; page++) results.setCount(page, counts.get(page) ?? 0);
        }
        this.progress();
        if (answer.complete) return;
        after = answer.next;
      }
    } catch (error) {
      if (!current()) return;
      this.error = error instanceof Error ? error.message : String(error);
      console.warn("[kest] the search failed:", this.error);
      this.deps.onChange();
    }
  }

  private move(direction: "next" | "previous"): void {
    if (!this.results) return;
    // Before the first match is known, asking for the next one still means the first.
    this.pending = this.current ? direction : "first";
    this.progress();
  }

  private progress(): void {
    const results = this.results;
    let goTo: number | null = null;
    if (results && this.pending) {
      const target =
        this.pending === "first" || !this.current
          ? results.first()
          : this.pending === "next"
            ? results.next(this.current)
            : results.previous(this.current);
      if (target) {
        this.pending = null;
        this.current = target;
        this.deps.highlights.show(this.query, target, true);
        if (!this.deps.highlights.isLive(target.page)) goTo = target.page;
      } else if (results.complete) this.pending = null;
    }
    // The count first: moving the view may draw pages, which must not hold it back.
    this.deps.onChange();
    if (goTo !== null) this.deps.goToPage(goTo);
  }
}
