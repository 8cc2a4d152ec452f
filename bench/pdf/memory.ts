// The web process's memory while a PDF is read from the first page to the last,
// at two page counts, told apart by where it lies and by when it was taken; and
// beside it, in the same run, the floor: the PDF engine alone doing its part of
// the same scroll in the same web view (bench/pdf/peer/engineAlone.ts). The
// smaller document is also read through ten times over, as many screens as the
// larger one, to tell what grows with the pages from what grows with drawing.
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Kest } from "../../tests/e2e/support/kest";
import { openThroughDialog } from "../../tests/e2e/support/page";
import { report } from "../support/report";
import { writeTextDocument } from "./documents";
import { javaScriptHeapsMiB, memoryMaps, type MemoryMaps } from "./memoryMaps";
import { peerViewerScript } from "./peer/bundle";
import type { EngineRun } from "./peer/engineAlone";
import { scrollToEnd } from "./scrolling";
import { webProcessIds } from "./webProcessMemory";

const small = process.env.KEST_BENCH_SMALL === "1";
const counts = small ? [20, 200] : [200, 2000];
const folder = mkdtempSync(join(tmpdir(), "kest-bench-memory-"));
// The zoom the scroll is read at: bench/pdf steps 125% to 150% before its scroll.
const zoom = 1.5;
const restMs = 10_000;
const passes = counts[1]! / counts[0]!;
// The engine logs each JavaScript heap's size after every collection.
process.env.JSC_logGC = "1";

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function webProcessMaps(): MemoryMaps {
  const all = webProcessIds().map(memoryMaps);
  const sum = (key: keyof MemoryMaps) => all.reduce((total, maps) => total + maps[key], 0);
  return { filesMiB: sum("filesMiB"), systemHeapMiB: sum("systemHeapMiB"), anonymousMiB: sum("anonymousMiB"), totalMiB: sum("totalMiB") };
}

interface Taken {
  maps: MemoryMaps;
  heapsMiB: number[];
}

const take = (kest: Kest): Taken => ({ maps: webProcessMaps(), heapsMiB: javaScriptHeapsMiB(kest.output.text) });

function reportTaken(stage: string, taken: Taken, work: string): void {
  const { maps, heapsMiB } = taken;
  report(`${stage}: resident`, maps.totalMiB, "MiB", work);
  report("  WebKit's allocators (JS heaps, elements, caches)", maps.anonymousMiB, "MiB", work);
  report("  system allocator's heap", maps.systemHeapMiB, "MiB", work);
  report("  libraries and files mapped in", maps.filesMiB, "MiB", work);
  const heaps = heapsMiB.map((mib) => mib.toFixed(0)).join(" + ");
  // The engine's own count: it takes in the memory canvases report, freed or not, until the next collection.
  report("  JavaScript heaps as the engine counts them", heapsMiB.reduce((a, b) => a + b, 0), "MiB", `${work}; page, workers: ${heaps}`);
}

interface KestMemory {
  started: Taken;
  opened: Taken;
  scrolled: Taken;
  rested: Taken;
}

/** Kest from start to rest; the document read through `passes` times, from the top each time. */
async function measureKest(path: string, passes = 1): Promise<KestMemory> {
  const kest = await Kest.launch();
  try {
    await pause(2000);
    const started = take(kest);
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span') && document.querySelector('.viewer-controls').textContent.includes(' / ')", 60_000);
    await kest.execute(`document.querySelector('button[aria-label="Zoom in"]').click(); return true;`);
    await pause(3000);
    const opened = take(kest);
    for (let pass = 0; pass < passes; pass++) {
      await kest.execute("document.querySelector('.viewer-canvas').scrollTo({ top: 0, behavior: 'instant' }); return true;");
      await pause(500);
      await scrollToEnd(kest, ".viewer-canvas");
    }
    await pause(2000);
    const scrolled = take(kest);
    await pause(restMs);
    return { started, opened, scrolled, rested: take(kest) };
  } finally {
    await kest.quit();
  }
}

let engineScript: Promise<string> | null = null;

/** The engine alone drawing every page in a fresh app's web view; its memory once the last page is drawn. */
async function measureEngineAlone(path: string, passes = 1): Promise<Taken> {
  engineScript ??= peerViewerScript(join(import.meta.dirname, "peer/engineAlone.ts"));
  const kest = await Kest.launch();
  try {
    await kest.session.navigate("kest://app/engine-alone");
    await kest.waitFor("document.readyState === 'complete' && location.pathname === '/engine-alone'");
    await kest.queueDialogAnswers(path);
    const chosen = await kest.callHost("dialog", "open", { filters: [] });
    if (!chosen.ok) throw new Error(`the engine page could not be given ${path}: ${chosen.error}`);
    await kest.execute(`${await engineScript}\nreturn true;`);
    await kest.execute("window.__engineRun = kestEngineAlone.drawEveryPage(arguments[0], arguments[1], arguments[2]); return true;", path, zoom, passes);
    await kest.waitFor("window.__engineRun.done || window.__engineRun.error", 3_600_000);
    const run = await kest.execute<EngineRun>("return window.__engineRun");
    if (run.error) throw new Error(`the engine alone could not draw ${path}: ${run.error}`);
    await pause(2000);
    return take(kest);
  } finally {
    await kest.quit();
  }
}

const kestAfterScroll: number[] = [];
const engineAfterScroll: number[] = [];
const kestOpened: number[] = [];
const paths: string[] = [];
for (const pages of counts) {
  const path = writeTextDocument(folder, pages);
  paths.push(path);
  const work = `${pages}-page text PDF, ${(statSync(path).size / 2 ** 20).toFixed(2)} MiB`;
  const kest = await measureKest(path);
  reportTaken("Kest started, no document", kest.started, work);
  reportTaken("Kest opened, every size known, 150%", kest.opened, work);
  reportTaken("Kest after scrolling every page", kest.scrolled, work);
  reportTaken(`Kest after ${restMs / 1000} s at rest`, kest.rested, work);
  const engine = await measureEngineAlone(path);
  reportTaken("floor: the engine alone, every page drawn", engine, work);
  report("Kest's memory after the scroll ÷ the engine's", kest.scrolled.maps.totalMiB / engine.maps.totalMiB, "×", work);
  kestAfterScroll.push(kest.scrolled.maps.totalMiB);
  engineAfterScroll.push(engine.maps.totalMiB);
  kestOpened.push(kest.opened.maps.totalMiB);
}

// The smaller document read through as many times as it takes to draw as many pages as the larger one.
const repeated = `${counts[0]}-page text PDF read through ${passes} times (${counts[1]} pages drawn)`;
const kestRepeated = await measureKest(paths[0]!, passes);
reportTaken("Kest after the scrolls", kestRepeated.scrolled, repeated);
const engineRepeated = await measureEngineAlone(paths[0]!, passes);
reportTaken("floor: the engine alone, every drawing", engineRepeated, repeated);

const growth = (figures: number[]) => figures[1]! / figures[0]!;
const against = `${counts[1]}-page against ${counts[0]}-page text PDF, same run`;
report("Kest after the scroll, ratio of the page counts", growth(kestAfterScroll), "×", `${against} (target ≤ 1.1)`);
report("Kest opened, ratio of the page counts", growth(kestOpened), "×", against);
report("floor: the engine alone, ratio of the page counts", growth(engineAfterScroll), "×", against);
report("Kest's growth ÷ the engine's growth", growth(kestAfterScroll) / growth(engineAfterScroll), "×", against);
const drawingAlone = `${repeated}, against one read through, same run`;
report("Kest, the same pages drawn again: ratio", kestRepeated.scrolled.maps.totalMiB / kestAfterScroll[0]!, "×", drawingAlone);
report("floor: the engine alone, the same pages drawn again: ratio", engineRepeated.maps.totalMiB / engineAfterScroll[0]!, "×", drawingAlone);
