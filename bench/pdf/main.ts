// The PDF viewer on big documents in the real app: first page painted after the
// file is chosen, re-rendering the visible pages after a zoom change, and the web
// process's resident memory after scrolling from the first page to the last;
// beside the PDF engine's own reference viewer in the same web view and
// pdftoppm's first page as the native floor. The first page is also set beside
// the engine's own opening of the same file in the same web view, which grows
// with the page count whatever the viewer does.
import { execFileSync } from "node:child_process";
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { median, report } from "../support/report";
import { writeImageDocument, writeTextDocument } from "./documents";
import { measureKest, measureKestFirstPage } from "./kestViewer";
import { outlineBenchmark } from "./outline";
import { measureEngineOpening, type EngineOpening } from "./peer/engineOpeningRun";
import { measureReferenceViewer } from "./peer/referenceViewer";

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
const openings = new Map<number, EngineOpening[]>();
const appended = <T>(map: Map<number, T[]>, key: number, value: T) => map.set(key, [...(map.get(key) ?? []), value]);

/**
 * The engine alone in a fresh app: its opening (to page 1's handle) and page 1
 * drawn; the opening is the part of Kest's first page that Kest does not do.
 */
async function reportEngineOpening(path: string, pages: number, firstPageMs: number, work: string, plotted: boolean): Promise<void> {
  const engine = await measureEngineOpening(path);
  const plot = (series: string) => (plotted ? { chart: "first-page", series, x: pages } : undefined);
  report("floor: engine alone, file read → page 1 drawn", engine.drawnMs, "ms", work, plot("PDF engine alone (pdf.js)"));
  report("engine's opening: getDocument → getPage(1)", engine.openingMs, "ms", work);
  report("Kest's first page − the engine's opening", firstPageMs - engine.openingMs, "ms", work, plot("Kest − the engine's opening"));
  appended(openings, pages, engine);
}

const measured = firstPageOnly ? documents.filter((document) => document.kind === "text") : documents;
const rounds = firstPageOnly ? 3 : 1;
const written = new Map<(typeof documents)[number], string>();

for (let round = 0; round < rounds; round++) for (const document of measured) {
  const { kind, pages, make, noScroll } = document;
  const path = written.get(document) ?? make(folder, pages);
  written.set(document, path);
  const work = `${pages}-page ${kind} PDF, ${(statSync(path).size / 2 ** 20).toFixed(2)} MiB`;
  const floor = pdftoppmFirstPage(path);
  const plotted = kind === "text" && !firstPageOnly;
  const plot = (chart: string, series: string) => (plotted ? { chart, series, x: pages } : undefined);
  report("pdftoppm: page 1 to PNG (native floor)", floor, "ms", work, plot("first-page", "pdftoppm (native floor)"));
  if (firstPageOnly) {
    const firstPage = await measureKestFirstPage(path);
    report("file chosen → first page painted", firstPage, "ms", work);
    report("first page painted ÷ pdftoppm", firstPage / floor, "×", work);
    appended(firstPages, pages, firstPage);
    await reportEngineOpening(path, pages, firstPage, work, false);
    continue;
  }
  const kest = await measureKest(path, !noScroll);
  report("file chosen → first page painted", kest.firstPageMs, "ms", work, plot("first-page", "Kest"));
  report("first page painted ÷ pdftoppm", kest.firstPageMs / floor, "×", work);
  if (kind === "text") {
    appended(firstPages, pages, kest.firstPageMs);
    await reportEngineOpening(path, pages, kest.firstPageMs, work, plotted);
  }
  report("zoom 125% → 150%: visible pages re-rendered", kest.zoomMs, "ms", `${kest.visiblePages} visible pages, ${work}`);
  const memory = noScroll ? "web process resident memory, opened and zoomed" : "web process resident memory after full scroll";
  report(memory, kest.residentMiB, "MiB", work, noScroll ? undefined : plot("memory", "Kest"));
  if (!plotted) continue;

  // The same area of the same window, the same zoom step and the same scroll.
  const peer = await measureReferenceViewer(path, kest.area, !noScroll);
  report("PDFViewer (pdf.js): first page painted", peer.firstPageMs, "ms", work, plot("first-page", "PDFViewer (pdf.js)"));
  report("Kest's first page ÷ PDFViewer's", kest.firstPageMs / peer.firstPageMs, "×", work);
  report(`PDFViewer: ${memory.replace("web process ", "")}`, peer.residentMiB, "MiB", work, noScroll ? undefined : plot("memory", "PDFViewer (pdf.js)"));
  report("Kest's memory ÷ PDFViewer's", kest.residentMiB / peer.residentMiB, "×", work);
}

// Only the frames near the view stand as elements, so the page count should not
// show in the first page beyond what the engine's own opening adds.
const counts = [...firstPages.keys()].sort((a, b) => a - b);
const medianOf = (pages: number, figure: (engine: EngineOpening) => number) => median(openings.get(pages)!.map(figure));
const kestOwn = (pages: number) => median(firstPages.get(pages)!) - medianOf(pages, (engine) => engine.openingMs);
const launches = rounds === 1 ? "one launch each" : `medians of ${rounds} launches each`;
console.log(`# first page against the engine's opening, ${launches}`);
for (const pages of counts) {
  const work = `${pages}-page text PDF, ${launches}`;
  report("  Kest: file chosen → first page painted", median(firstPages.get(pages)!), "ms", work);
  report("  engine's opening: getDocument → getPage(1)", medianOf(pages, (engine) => engine.openingMs), "ms", work);
  report("  engine alone: file read → page 1 drawn", medianOf(pages, (engine) => engine.drawnMs), "ms", work);
  report("  Kest − the engine's opening", kestOwn(pages), "ms", work);
}
if (counts.length > 1) {
  const [fewest, most] = [counts[0]!, counts.at(-1)!];
  const work = `${most}-page against ${fewest}-page text PDF, same run, ${launches}`;
  report("first page painted, ratio of the two page counts", median(firstPages.get(most)!) / median(firstPages.get(fewest)!), "×", `${work} (target ≤ 1.15)`);
  const opening = (engine: EngineOpening) => engine.openingMs;
  report("engine's opening, ratio of the two page counts", medianOf(most, opening) / medianOf(fewest, opening), "×", work);
  report("Kest − the engine's opening, ratio", kestOwn(most) / kestOwn(fewest), "×", work);
}

if (!firstPageOnly) await outlineBenchmark(folder, small);
