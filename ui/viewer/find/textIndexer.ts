// The background text pass of the open document: every page's text extracted once, folded and
// handed to the host's index, from the page the reader needs first.
import type { TextIndexHost } from "../../host/textIndex";
import { foldPieces, foldVersion } from "./foldText";
import type { PageTextSource } from "./pageText";

/** Pages extracted at once: the engine answers them back to back. */
const pagesInFlight = 4;
/** Pages handed to the host in one call, unless the pass ends or pauses first. */
const pagesPerBatch = 64;

export type PageListener = (pageNumber: number, folded: string) => void;

/** What a search needs to know, at one instant, about where each page's text is. */
export interface IndexSnapshot {
  /** The host's index, null while it is not open or could not be opened. */
  index: number | null;
  /** Pages whose text the host has or has been sent: a search call made now sees them. */
  inHost: ReadonlySet<number>;
  /** Pages extracted but not sent yet, with their folded text. */
  waiting: ReadonlyMap<number, string>;
}

export class TextIndexer {
  private index: number | null = null;
  private readonly inHost = new Set<number>();
  private waiting = new Map<number, string>();
  private readonly extracted = new Set<number>();
  private readonly listeners = new Set<PageListener>();
  private readonly doneListeners = new Set<() => void>();
  private cursor = 1;
  private stopped = false;
  private source: PageTextSource | null = null;
  private storing: Promise<unknown> = Promise.resolve();
  private done = false;
  private started = false;

  constructor(
    private readonly host: TextIndexHost,
    private readonly openSource: () => PageTextSource,
    private readonly path: string,
    private readonly pageCount: number,
  ) {}

  get complete(): boolean {
    return this.done;
  }

  /** Starts the pass unless it has started; a search may need it before its planned start. */
  start(): void {
    if (this.started) return;
    this.started = true;
    void this.run();
  }

  /** Opens the host's index and extracts what it lacks; resolves when the pass ends or stops. */
  private async run(): Promise<void> {
    const startedAt = performance.now();
    try {
      const opened = await this.host.open(this.path, this.pageCount, foldVersion);
      this.index = opened.index;
      for (const page of opened.stored) {
        this.inHost.add(page);
        this.extracted.add(page);
      }
    } catch (error) {
      // Search still works on text extracted in this run; it is only not kept.
      console.warn("[kest] the text index could not be opened:", error instanceof Error ? error.message : error);
    }
    while (!this.stopped) {
      const pages = this.nextPages();
      if (pages.length === 0) break;
      if (!this.source) this.source = this.openSource();
      const source = this.source;
      const texts = await Promise.all(pages.map((page) => source.pageText(page).catch(() => [])));
      if (this.stopped) break;
      pages.forEach((page, i) => this.accept(page, foldPieces(texts[i]!).text));
      if (this.waiting.size >= pagesPerBatch) this.send();
    }
    this.send();
    const extracted = this.source !== null;
    this.source?.release();
    this.source = null;
    await this.storing;
    if (this.stopped) return;
    this.done = true;
    const took = Math.round(performance.now() - startedAt);
    console.debug(`[kest] text index complete: ${this.pageCount} pages, ${extracted ? "extracted" : "all stored"}, ${took} ms`);
    for (const listener of this.doneListeners) listener();
  }

  /** Extraction goes on from `pageNumber`, wrapping around. */
  prioritize(pageNumber: number): void {
    if (pageNumber >= 1 && pageNumber <= this.pageCount) this.cursor = pageNumber;
  }

  /** Hears every page extracted from now on. */
  onPage(listener: PageListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  onComplete(listener: () => void): () => void {
    this.doneListeners.add(listener);
    return () => this.doneListeners.delete(listener);
  }

  snapshot(): IndexSnapshot {
    return { index: this.index, inHost: new Set(this.inHost), waiting: new Map(this.waiting) };
  }

  /** Stops extracting; text already extracted still reaches the host. */
  stop(): void {
    this.stopped = true;
  }

  private accept(page: number, folded: string): void {
    this.extracted.add(page);
    this.waiting.set(page, folded);
    for (const listener of this.listeners) listener(page, folded);
  }

  private send(): void {
    if (this.index === null || this.waiting.size === 0) return;
    const index = this.index;
    const pages = [...this.waiting];
    this.waiting = new Map();
    for (const [page] of pages) this.inHost.add(page);
    this.storing = this.storing.then(() =>
      this.host.store(index, pages).catch((error: unknown) => {
        console.warn("[kest] page text could not be stored:", error instanceof Error ? error.message : error);
      }),
    );
  }

  /** The next pages lacking text, from the cursor on, wrapping around. */
  private nextPages(): number[] {
    const pages: number[] = [];
    for (let step = 0; step < this.pageCount && pages.length < pagesInFlight; step++) {
      const page = ((this.cursor - 1 + step) % this.pageCount) + 1;
      if (!this.extracted.has(page)) pages.push(page);
    }
    if (pages.length > 0) this.cursor = pages[pages.length - 1]!;
    return pages;
  }
}
