// One search of the open document at a time: stored pages counted by the host in one call, the
// others as the text pass reaches them (it goes first to where the search starts), the current
// match moved through them in order, and the pages told what to show.
import type { TextIndexHost } from "../../host/textIndex";
import type { FindHighlights } from "./findHighlights";
import { foldQuery, matchStarts } from "./foldText";
import { FindResults, type MatchPosition } from "./findResults";
import type { TextIndexer } from "./textIndexer";

export interface SearchView {
  /** Matches counted so far. */
  total: number;
  /** The current match's number, or null before the first one is known. */
  current: number | null;
  /** Every page has been counted. */
  complete: boolean;
  /** A query is being searched (it may have finished). */
  active: boolean;
}

type Move = "first" | "next" | "previous";

export interface DocumentSearchDeps {
  indexer: TextIndexer;
  host: Pick<TextIndexHost, "search">;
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
  private stopListening: (() => void) | null = null;

  constructor(private readonly deps: DocumentSearchDeps) {}

  view(): SearchView {
    const results = this.results;
    return {
      total: results?.total ?? 0,
      current: results && this.current ? results.ordinal(this.current) : null,
      complete: results?.complete ?? false,
      active: results !== null,
    };
  }

  /** Searches `text` from `startPage` on; whatever was searched before is dropped. */
  search(text: string, startPage: number): void {
    const generation = ++this.generation;
    this.stopListening?.();
    this.stopListening = null;
    const { indexer, host, highlights, pageCount } = this.deps;
    this.query = foldQuery(text);
    this.current = null;
    if (this.query === "") {
      this.results = null;
      this.pending = null;
      highlights.clear();
      this.deps.onChange();
      return;
    }
    const query = this.query;
    const results = (this.results = new FindResults(pageCount, startPage));
    this.pending = "first";
    highlights.show(query, null);

    const snapshot = indexer.snapshot();
    for (const [page, folded] of snapshot.waiting) results.setCount(page, matchStarts(folded, query).length);
    this.stopListening = indexer.onPage((page, folded) => {
      if (generation === this.generation && results.setCount(page, matchStarts(folded, query).length)) this.progress();
    });
    if (!indexer.complete) {
      indexer.prioritize(startPage);
      indexer.start();
    }
    if (snapshot.index !== null && snapshot.inHost.size > 0) {
      host.search(snapshot.index, query).then(
        (matches) => {
          if (generation !== this.generation) return;
          const counts = new Map(matches);
          for (const page of snapshot.inHost) results.setCount(page, counts.get(page) ?? 0);
          this.progress();
        },
        (error: unknown) => console.warn("[kest] the search failed:", error instanceof Error ? error.message : error),
      );
    }
    this.progress();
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

  private move(direction: "next" | "previous"): void {
    if (!this.results) return;
    // Before the first match is known, asking for the next one still means the first.
    this.pending = this.current ? direction : "first";
    this.progress();
  }

  private progress(): void {
    const results = this.results;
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
        if (!this.deps.highlights.isLive(target.page)) this.deps.goToPage(target.page);
      } else if (results.complete) this.pending = null;
    }
    this.deps.onChange();
  }
}
