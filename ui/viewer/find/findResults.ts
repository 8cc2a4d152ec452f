// The matches of one search, counted page by page as pages are scanned, in the search's order:
// from the page it started on to the last page, then from the first page round to it again.

/** The k-th match (0-based) of a page. */
export interface MatchPosition {
  page: number;
  index: number;
}

export class FindResults {
  /** Matches per page (index 1..pageCount); -1 while the page is not scanned yet. */
  private readonly counts: Int32Array;
  private scanned = 0;
  private found = 0;

  constructor(
    readonly pageCount: number,
    readonly startPage: number,
  ) {
    this.counts = new Int32Array(pageCount + 1).fill(-1);
  }

  get total(): number {
    return this.found;
  }

  get complete(): boolean {
    return this.scanned === this.pageCount;
  }

  isScanned(page: number): boolean {
    return this.counts[page]! >= 0;
  }

  countOn(page: number): number {
    return Math.max(0, this.counts[page]!);
  }

  /** Records a page's count; a page is counted once, later counts of it are ignored. */
  setCount(page: number, count: number): boolean {
    if (page < 1 || page > this.pageCount || this.counts[page]! >= 0) return false;
    this.counts[page] = count;
    this.scanned += 1;
    this.found += count;
    return true;
  }

  /** The first match in the search's order; null while it is not known yet, or there is none. */
  first(): MatchPosition | null {
    return this.walk(this.startPage, 1, true);
  }

  /** The match after `from`, wrapping around; null while pages between are not scanned yet. */
  next(from: MatchPosition): MatchPosition | null {
    if (from.index + 1 < this.countOn(from.page)) return { page: from.page, index: from.index + 1 };
    return this.walk(this.step(from.page, 1), 1, false, from);
  }

  /** The match before `from`, wrapping around; null while pages between are not scanned yet. */
  previous(from: MatchPosition): MatchPosition | null {
    if (from.index > 0) return { page: from.page, index: from.index - 1 };
    return this.walk(this.step(from.page, -1), -1, false, from);
  }

  /** 1-based number of `match` in the search's order, as far as pages before it are counted. */
  ordinal(match: MatchPosition): number {
    let before = 0;
    for (let page = this.startPage; page !== match.page; page = this.step(page, 1)) before += this.countOn(page);
    return before + match.index + 1;
  }

  private step(page: number, direction: 1 | -1): number {
    return ((page - 1 + direction + this.pageCount) % this.pageCount) + 1;
  }

  /**
   * Visits every page once from `page` in `direction`, and `from`'s page last (so a lone match
   * wraps onto itself). Stops at the first page with a match, or at the first page not
   * scanned, since a match may still appear there.
   */
  private walk(page: number, direction: 1 | -1, fromStart: boolean, from?: MatchPosition): MatchPosition | null {
    for (let visited = 0; visited < this.pageCount; visited++, page = this.step(page, direction)) {
      if (!this.isScanned(page)) return null;
      const count = this.countOn(page);
      if (count > 0) return { page, index: direction === 1 || fromStart ? 0 : count - 1 };
      if (from && page === from.page) return null;
    }
    return null;
  }
}
