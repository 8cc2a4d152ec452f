// What the pages show of a search: the query, the current match, and one-off requests to bring
// the current match into view or to turn it into a highlight. Each page hears only its own news.
import { createContext } from "preact";
import type { MatchPosition } from "./findResults";

export interface PageFind {
  /** The folded query; empty when no search is shown. */
  query: string;
  /** The index of the current match when it is on this page, else null. */
  current: number | null;
  /** Set while this page should scroll its current match into view once it can place it. */
  reveal: number | null;
  /** Set while this page should turn its current match into a highlight. */
  highlight: number | null;
}

const nothing: PageFind = { query: "", current: null, reveal: null, highlight: null };

export class FindHighlights {
  private query = "";
  private current: MatchPosition | null = null;
  private reveal: number | null = null;
  private highlight: number | null = null;
  private requests = 0;
  private readonly listeners = new Map<number, Set<() => void>>();

  forPage(page: number): PageFind {
    if (this.query === "") return nothing;
    const here = this.current?.page === page;
    return {
      query: this.query,
      current: here ? this.current!.index : null,
      reveal: here ? this.reveal : null,
      highlight: here ? this.highlight : null,
    };
  }

  /** Shows `query`'s matches with `current` marked; `reveal` asks its page to scroll to it. */
  show(query: string, current: MatchPosition | null, reveal = false): void {
    const before = this.current?.page;
    const queryChanged = query !== this.query;
    this.query = query;
    this.current = current;
    this.reveal = reveal && current ? ++this.requests : null;
    this.highlight = null;
    if (queryChanged) this.notifyAll();
    else {
      if (before !== undefined) this.notify(before);
      if (current && current.page !== before) this.notify(current.page);
    }
  }

  clear(): void {
    this.show("", null);
  }

  /** Asks the current match's page to make a highlight of it, while that page is shown. */
  requestHighlight(): void {
    // A page out of view would act on the request whenever it came back into view.
    if (!this.current || !this.isLive(this.current.page)) return;
    this.highlight = ++this.requests;
    this.notify(this.current.page);
  }

  /**
   * Whether request `key` still waits to be acted on; it is then taken, so that a page drawn
   * again (a zoom, a return into view) does not act on it twice.
   */
  take(key: number): boolean {
    if (this.reveal === key) this.reveal = null;
    else if (this.highlight === key) this.highlight = null;
    else return false;
    return true;
  }

  /** Whether the page should bring its current match into view once it can place it. */
  awaitsReveal(page: number): boolean {
    return this.reveal !== null && this.current?.page === page;
  }

  /** Whether the page is shown with its layers, so that it can place and reveal its matches itself. */
  isLive(page: number): boolean {
    return this.listeners.has(page);
  }

  subscribe(page: number, listener: () => void): () => void {
    let set = this.listeners.get(page);
    if (!set) this.listeners.set(page, (set = new Set()));
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(page);
    };
  }

  private notify(page: number): void {
    for (const listener of this.listeners.get(page) ?? []) listener();
  }

  private notifyAll(): void {
    for (const set of this.listeners.values()) for (const listener of set) listener();
  }
}

/** The document view's find state, for its pages; absent where nothing searches. */
export const FindHighlightsContext = createContext<FindHighlights | null>(null);
