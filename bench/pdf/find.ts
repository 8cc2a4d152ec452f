// Find in the document on big generated PDFs in the real app, each figure beside poppler's
// pdftotext on the same file, measured in the same run: the background text pass, a search of
// the indexed document, a first search before the text pass, and the longest frame meanwhile.
import { execFileSync } from "node:child_process";
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Kest, newProfile } from "../../tests/e2e/support/kest";
import { openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { writeTextDocument } from "./documents";

const small = process.env.KEST_BENCH_SMALL === "1";
const folder = mkdtempSync(join(tmpdir(), "kest-bench-find-"));
const sizes = small ? [200] : [2000, 10000];

/** Wall time of pdftotext over `pages` (all when omitted), the median of three runs. */
function pdftotextMs(path: string, pages?: [number, number]): number {
  const range = pages ? ["-f", String(pages[0]), "-l", String(pages[1])] : [];
  const times = [0, 1, 2].map(() => {
    const start = performance.now();
    execFileSync("pdftotext", [...range, path, "/dev/null"]);
    return performance.now() - start;
  });
  return median(times);
}

// Records the longest gap between animation frames, the text pass's end, and search times.
const watch = `
  const bench = (window.__find = { longest: 0, indexedMs: 0, indexedAt: 0, lastInput: 0, countedAt: 0, shownAt: 0, shownSelector: '.find-match.current' });
  let last = performance.now();
  const frame = (now) => { bench.longest = Math.max(bench.longest, now - last); last = now; requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const debug = console.debug;
  console.debug = (...args) => {
    const done = /^\\[kest\\] text index complete: .* (\\d+) ms$/.exec(String(args[0]));
    if (done) { bench.indexedMs = Number(done[1]); bench.indexedAt = performance.now(); }
    debug.apply(console, args);
  };
  document.addEventListener('input', () => { bench.lastInput = performance.now(); bench.countedAt = 0; bench.shownAt = 0; }, true);
  new MutationObserver(() => {
    if (!bench.countedAt && document.querySelector('.find-count[data-complete]')) bench.countedAt = performance.now();
    if (!bench.shownAt && document.querySelector(bench.shownSelector)) bench.shownAt = performance.now();
  }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-complete', 'class'] });`;

interface Watched {
  longest: number;
  indexedMs: number;
  lastInput: number;
  countedAt: number;
  shownAt: number;
}

const watched = (kest: Kest) => kest.execute<Watched>("return window.__find");
const resetLongest = (kest: Kest) => kest.execute("window.__find.longest = 0");

async function openFind(kest: Kest): Promise<void> {
  kest.keys("ctrl+shift+f");
  await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Find in document'");
}

for (const pages of sizes) {
  const path = writeTextDocument(folder, pages);
  const work = `${pages}-page text PDF, ${(statSync(path).size / 2 ** 20).toFixed(2)} MiB`;
  const whole = pdftotextMs(path);
  const twenty = pdftotextMs(path, [1, 21]);
  report("pdftotext, whole file (floor)", whole, "ms", work);
  report("pdftotext, pages 1–21 (floor)", twenty, "ms", work);

  const profile = newProfile();
  let kest = await Kest.launch(profile);
  try {
    // First search before the text pass: the match 20 pages ahead of page 1.
    await kest.execute(watch);
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')", 120_000);
    await openFind(kest);
    await resetLongest(kest);
    // The whole query at once, as a paste: one search, not one per letter.
    await kest.execute(`window.__find.shownSelector = '[data-page-number="21"] .find-match.current';
      const field = document.activeElement;
      field.value = 'page 21, line 1:';
      field.dispatchEvent(new Event('input', { bubbles: true }));`);
    await kest.waitFor("window.__find.shownAt > 0", 120_000);
    const first = await watched(kest);
    const firstMs = first.shownAt - first.lastInput;
    report("first search before indexing → match shown", firstMs, "ms", `page 21 of ${work}`);
    report("  ratio to pdftotext on those pages (≤ 2)", firstMs / twenty, "×", work);
    report("  longest frame while searching", first.longest, "ms", work);

    // The text pass, started by that search, to its end.
    await resetLongest(kest);
    await kest.waitFor("window.__find.indexedMs > 0", 600_000);
    const pass = await watched(kest);
    report("background text pass, whole file", pass.indexedMs, "ms", work);
    report("  ratio to pdftotext on the whole file (≤ 1.2)", pass.indexedMs / whole, "×", work);
    report("  longest frame while indexing", pass.longest, "ms", work);
    kest.keys("Escape");

    // A search of the indexed document in the next run, from the last key to the total count.
    kest = await kest.restart();
    await kest.execute(watch);
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')", 120_000);
    await kest.waitFor("window.__find.indexedMs >= 0 && window.__find.indexedAt > 0", 120_000);
    await openFind(kest);
    const runs: number[] = [];
    let longest = 0;
    for (const query of ["fox", "lazy dog", "page 1999, line 16"]) {
      kest.keys("ctrl+a", "BackSpace");
      await resetLongest(kest);
      kest.typeText(query);
      await kest.waitFor(`document.activeElement.value === ${JSON.stringify(query)} && window.__find.countedAt > window.__find.lastInput`, 60_000);
      const searched = await watched(kest);
      runs.push(searched.countedAt - searched.lastInput);
      longest = Math.max(longest, searched.longest);
    }
    const indexed = median(runs);
    report("indexed search, last key → total count", indexed, "ms", `median of 3 queries, ${work}`);
    report("  ratio to pdftotext on the whole file (≤ 0.01)", indexed / whole, "×", work);
    report("  longest frame while searching", longest, "ms", work);
  } finally {
    await kest.quit();
  }
}
