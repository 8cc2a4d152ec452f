// Schedules page drawing: one page at a time, visible pages first, within a bounded set of kept rasters;
// and tells each page whether it is live, that is near the viewport or holding a raster.
import {
  neighbourhood,
  planRender,
  type PageRenderStatus,
  type RenderBudget,
  type RenderState,
} from "./renderPlan";

/** What the queue drives; a page view's renderer. */
export interface RenderTarget {
  readonly state: RenderState;
  readonly hasRaster: boolean;
  readonly pixels: number;
  /** Runs one drawing cycle; settles when it finishes, fails or is cancelled. */
  render(): Promise<void>;
  /** Stops a cycle in flight; an outdated raster stays on screen. */
  cancel(): void;
  /** Drops the raster and the text layer, giving their memory back. */
  release(): void;
}

// Ten pages, or about 128 MiB of raster at four bytes a pixel, whichever is less.
export const defaultBudget: RenderBudget = { maxPages: 10, maxPixels: 2 ** 25 };

/**
 * The engine keeps what it parsed for every page it has drawn. Measured over a
 * scroll through 2,000 pages, emptying those caches every 50 drawings kept the
 * web process 100 MB smaller; doing it every 10 made it larger (the shared
 * fonts are parsed again).
 */
export const drawingsBetweenCleanups = 50;

export class RenderQueue {
  private readonly targets = new Map<number, RenderTarget>();
  private readonly lastSeen = new Map<number, number>();
  private readonly watchers = new Map<number, { listener: (live: boolean) => void; live: boolean }>();
  private near: number[] = [];
  private nearSet = new Set<number>();
  private clock = 0;
  private suspended = false;
  private updatePending = false;
  private drawingsSinceCleanup = 0;
  private cleanup: (() => Promise<void>) | null = null;

  constructor(private readonly budget: RenderBudget = defaultBudget) {}

  register(page: number, target: RenderTarget): void {
    this.targets.set(page, target);
    this.requestUpdate();
  }

  unregister(page: number, target: RenderTarget): void {
    if (this.targets.get(page) !== target) return;
    this.targets.delete(page);
    target.cancel();
    this.requestUpdate();
  }

  /**
   * Calls `listener` with the page's liveness now and whenever it changes. Live
   * pages show their full layers; the others only their frame. Returns the way
   * to stop listening.
   */
  watchLive(page: number, listener: (live: boolean) => void): () => void {
    const watcher = { listener, live: this.isLive(page) };
    this.watchers.set(page, watcher);
    listener(watcher.live);
    return () => {
      if (this.watchers.get(page) === watcher) this.watchers.delete(page);
    };
  }

  /** The pages now on screen, most visible first, and the direction of the last scroll. */
  setViewport(visible: number[], scrollingDown: boolean, pageCount: number): void {
    this.near = neighbourhood(visible, scrollingDown, pageCount);
    this.nearSet = new Set(this.near);
    this.clock += 1;
    for (const page of this.near) this.lastSeen.set(page, this.clock);
    this.requestUpdate();
  }

  /**
   * While suspended nothing is drawn and renders in flight stop; rasters stay on
   * screen. Used while the pages shown belong to a document that is gone.
   */
  setSuspended(suspended: boolean): void {
    this.suspended = suspended;
    if (suspended) for (const target of this.targets.values()) if (target.state === "running") target.cancel();
    this.requestUpdate();
  }

  /** How to empty the engine's caches; called when nothing is being drawn, every so many drawings. */
  setCleanup(cleanup: (() => Promise<void>) | null): void {
    this.cleanup = cleanup;
    this.drawingsSinceCleanup = 0;
  }

  /** Asks for a new decision once the current task is done; calls in one task coalesce. */
  requestUpdate(): void {
    if (this.updatePending) return;
    this.updatePending = true;
    queueMicrotask(() => {
      this.updatePending = false;
      this.update();
    });
  }

  private update(): void {
    if (!this.suspended) {
      const plan = planRender(this.near, this.statuses(), this.budget);
      for (const page of plan.cancel) this.targets.get(page)?.cancel();
      for (const page of plan.release) this.targets.get(page)?.release();
      if (plan.start !== null) {
        const target = this.targets.get(plan.start)!;
        void target.render().finally(() => {
          this.drawingsSinceCleanup += 1;
          this.requestUpdate();
        });
      } else this.cleanUpWhenIdle();
    }
    this.refreshLive();
  }

  private cleanUpWhenIdle(): void {
    if (!this.cleanup || this.drawingsSinceCleanup < drawingsBetweenCleanups) return;
    for (const target of this.targets.values()) if (target.state === "running") return;
    this.drawingsSinceCleanup = 0;
    this.cleanup().catch((error: unknown) =>
      console.debug("[kest] engine cleanup skipped:", error instanceof Error ? error.message : error),
    );
  }

  private statuses(): Map<number, PageRenderStatus> {
    const statuses = new Map<number, PageRenderStatus>();
    for (const [page, target] of this.targets) {
      statuses.set(page, {
        state: target.state,
        hasRaster: target.hasRaster,
        pixels: target.pixels,
        lastSeen: this.lastSeen.get(page) ?? 0,
      });
    }
    return statuses;
  }

  private isLive(page: number): boolean {
    return this.nearSet.has(page) || this.targets.get(page)?.hasRaster === true;
  }

  private refreshLive(): void {
    for (const [page, watcher] of this.watchers) {
      const live = this.isLive(page);
      if (watcher.live === live) continue;
      watcher.live = live;
      watcher.listener(live);
    }
  }
}
