// Kest's own viewer on one document in a fresh app: first page on screen after the
// file is chosen, a zoom step, and the web process's memory after the scroll.
import { Kest } from "../../tests/e2e/support/kest";
import { openThroughDialog } from "../../tests/e2e/support/page";
import type { PeerArea } from "./peer/peerViewer";
import { scrollToEnd } from "./scrolling";
import { webProcessResidentMiB } from "./webProcessMemory";

// Times the first click from now on, and the first frame in which a page canvas holds pixels.
const watchFirstPaint = `
  const bench = (window.__bench = { clickedAt: 0, paintedAt: 0 });
  document.addEventListener('click', () => { bench.clickedAt ||= performance.now(); }, { capture: true });
  const look = () => {
    const canvas = document.querySelector('.page-frame canvas');
    if (canvas && canvas.width > 0) {
      // The raster has a transparent background: look for any drawn pixel.
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 3; i < data.length; i += 4) if (data[i] > 0) { bench.paintedAt = performance.now(); return; }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);`;

// Times a zoom step from its click until every page visible at that moment has logged its finished text layer.
const watchZoom = `
  const bench = (window.__bench = { clickedAt: 0, doneAt: 0, waiting: new Set() });
  const area = document.querySelector('.viewer-canvas'), view = area.getBoundingClientRect();
  for (const page of document.querySelectorAll('[data-page-number]')) {
    const r = page.getBoundingClientRect();
    if (r.bottom > view.top && r.top < view.bottom) bench.waiting.add(Number(page.dataset.pageNumber));
  }
  const debug = console.debug;
  console.debug = (...args) => {
    const done = /^\\[kest\\] page (\\d+) text layer rendered/.exec(String(args[0]));
    if (done && bench.clickedAt && bench.waiting.delete(Number(done[1])) && bench.waiting.size === 0) {
      bench.doneAt = performance.now();
      console.debug = debug;
    }
    debug.apply(console, args);
  };
  document.querySelector('button[aria-label="Zoom in"]').addEventListener('click', () => { bench.clickedAt = performance.now(); }, { once: true });
  return bench.waiting.size;`;

export interface KestFigures {
  firstPageMs: number;
  zoomMs: number;
  visiblePages: number;
  /** After scrolling every page, or just opened and zoomed when the scroll is skipped. */
  residentMiB: number;
  /** The viewer's area in the window, where the reference viewer is placed too. */
  area: PeerArea;
}

/** The file chosen in the open dialog, until page 1's canvas holds pixels. */
async function openToFirstPaint(kest: Kest, path: string): Promise<number> {
  await kest.execute(watchFirstPaint);
  await openThroughDialog(kest, path);
  await kest.waitFor("window.__bench.paintedAt > 0", 60_000);
  const first = await kest.execute<{ clickedAt: number; paintedAt: number }>("return window.__bench");
  return first.paintedAt - first.clickedAt;
}

export async function measureKestFirstPage(path: string): Promise<number> {
  const kest = await Kest.launch();
  try {
    return await openToFirstPaint(kest, path);
  } finally {
    await kest.quit();
  }
}

export async function measureKest(path: string, scroll: boolean): Promise<KestFigures> {
  const kest = await Kest.launch();
  try {
    const firstPageMs = await openToFirstPaint(kest, path);
    const area = await kest.execute<PeerArea>(
      "const r = document.querySelector('.viewer-canvas').getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height };",
    );

    await kest.waitFor("document.querySelector('.pdf-text-layer') && document.querySelector('.viewer-controls').textContent.includes(' / ')", 60_000);
    await new Promise((r) => setTimeout(r, 1000));
    const visiblePages = await kest.execute<number>(watchZoom);
    await kest.click('button[aria-label="Zoom in"]');
    await kest.waitFor("window.__bench.doneAt > 0", 60_000);
    const zoom = await kest.execute<{ clickedAt: number; doneAt: number }>("return window.__bench");

    if (scroll) await scrollToEnd(kest, ".viewer-canvas");
    await new Promise((r) => setTimeout(r, 2000));
    return {
      firstPageMs,
      zoomMs: zoom.doneAt - zoom.clickedAt,
      visiblePages,
      residentMiB: webProcessResidentMiB(),
      area,
    };
  } finally {
    await kest.quit();
  }
}

