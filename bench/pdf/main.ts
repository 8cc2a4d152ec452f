// The PDF viewer on big documents in the real app: first page painted after the
// file is chosen, re-rendering the visible pages after a zoom change, and the web
// process's resident memory after scrolling from the first page to the last.
import { execFileSync } from "node:child_process";
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Kest } from "../../tests/e2e/support/kest";
import { openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { writeImageDocument, writeTextDocument } from "./documents";
import { outlineBenchmark } from "./outline";
import { webProcessResidentMiB } from "./webProcessMemory";

const small = process.env.KEST_BENCH_SMALL === "1";
// KEST_BENCH_FIRST_PAGE_ONLY=1: only the first page of the text documents,
// the sizes taking turns over three launches so that the shared machine's load
// falls on each, medians compared; no zoom, scroll, memory or outline (the
// scroll of 2,000 pages takes over half an hour on a loaded machine).
const firstPageOnly = process.env.KEST_BENCH_FIRST_PAGE_ONLY === "1";
const folder = mkdtempSync(join(tmpdir(), "kest-bench-pdf-"));
const documents = [
  { kind: "text", pages: small ? 20 : 200, make: writeTextDocument },
  { kind: "text", pages: small ? 200 : 2000, make: writeTextDocument },
  // Scrolled through only up to 2,000 pages: 20,000 would take an hour of screens.
  { kind: "text", pages: small ? 400 : 20000, make: writeTextDocument, noScroll: true },
  { kind: "image", pages: small ? 10 : 200, make: writeImageDocument },
];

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

// One screen further down, at once (the area may scroll smoothly); true once at the end.
const scrollOneScreen = `
  const area = document.querySelector('.viewer-canvas');
  area.scrollTo({ top: area.scrollTop + area.clientHeight, behavior: 'instant' });
  return area.scrollTop + area.clientHeight >= area.scrollHeight - 1;`;

/**
 * The native floor: poppler drawing page 1 at the app's first zoom (125% of
 * 96 dpi) into a PNG, process start and file parse included; best of three.
 */
function pdftoppmFirstPage(path: string): number {
  const out = join(folder, "floor");
  const times = [0, 1, 2].map(() => {
    const start = performance.now();
    execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "120", "-png", path, out]);
    return performance.now() - start;
  });
  return Math.min(...times);
}

const firstPages = new Map<number, number[]>();
const measured = firstPageOnly ? documents.filter((document) => document.kind === "text") : documents;
const rounds = firstPageOnly ? 3 : 1;
const written = new Map<(typeof documents)[number], string>();

for (let round = 0; round < rounds; round++) for (const document of measured) {
  const { kind, pages, make, noScroll } = document;
  const path = written.get(document) ?? make(folder, pages);
  written.set(document, path);
  const work = `${pages}-page ${kind} PDF, ${(statSync(path).size / 2 ** 20).toFixed(2)} MiB`;
  const floor = pdftoppmFirstPage(path);
  const plotted = kind === "text";
  const plot = (chart: string, series: string) => (plotted ? { chart, series, x: pages } : undefined);
  report("pdftoppm: page 1 to PNG (native floor)", floor, "ms", work, plot("first-page", "pdftoppm (native floor)"));
  const kest = await Kest.launch();
  try {
    await kest.execute(watchFirstPaint);
    await openThroughDialog(kest, path);
    await kest.waitFor("window.__bench.paintedAt > 0", 60_000);
    const first = await kest.execute<{ clickedAt: number; paintedAt: number }>("return window.__bench");
    const firstPage = first.paintedAt - first.clickedAt;
    report("file chosen → first page painted", firstPage, "ms", work, plot("first-page", "Kest"));
    report("first page painted ÷ pdftoppm", firstPage / floor, "×", work);
    if (kind === "text") firstPages.set(pages, [...(firstPages.get(pages) ?? []), firstPage]);
    if (firstPageOnly) continue;

    await kest.waitFor("document.querySelector('.pdf-text-layer') && document.querySelector('.viewer-controls').textContent.includes(' / ')", 60_000);
    await new Promise((r) => setTimeout(r, 1000));
    const visible = await kest.execute<number>(watchZoom);
    await kest.click('button[aria-label="Zoom in"]');
    await kest.waitFor("window.__bench.doneAt > 0", 60_000);
    const zoom = await kest.execute<{ clickedAt: number; doneAt: number }>("return window.__bench");
    report("zoom 125% → 150%: visible pages re-rendered", zoom.doneAt - zoom.clickedAt, "ms", `${visible} visible pages, ${work}`);

    if (noScroll) {
      await new Promise((r) => setTimeout(r, 2000));
      report("web process resident memory, opened and zoomed", webProcessResidentMiB(), "MiB", work);
      continue;
    }
    while (!(await kest.execute<boolean>(scrollOneScreen))) await new Promise((r) => setTimeout(r, 16));
    await new Promise((r) => setTimeout(r, 2000));
    report("web process resident memory after full scroll", webProcessResidentMiB(), "MiB", work, plot("memory", "Kest"));
  } finally {
    await kest.quit();
  }
}

// Only the frames near the view stand as elements, so the page count should not show in the first page.
const counts = [...firstPages.keys()].sort((a, b) => a - b);
if (counts.length > 1) {
  const [fewest, most] = [counts[0]!, counts.at(-1)!];
  const work = `${most}-page against ${fewest}-page text PDF, same run, ${rounds === 1 ? "one launch each" : `medians of ${rounds} launches each`} (target ≤ 1.15)`;
  report("first page painted, ratio of the two page counts", median(firstPages.get(most)!) / median(firstPages.get(fewest)!), "×", work);
}

if (!firstPageOnly) await outlineBenchmark(folder, small);
