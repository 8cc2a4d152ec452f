// Find in the document on big generated PDFs in the real app, each figure beside poppler's
// pdftotext on the same file, measured in the same run: a first search before the text pass, the
// text pass itself, a search of the indexed document, and the longest frame meanwhile.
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

// Records the longest gap between animation frames, when the text index was opened, and search times.
const watch = `
  const bench = (window.__find = { longest: 0, openedAt: 0, lastInput: 0, countedAt: 0, completeAt: 0, shownAt: 0, shownSelector: '.find-match.current', countedSelector: '.find-count[data-complete]' });
  let last = performance.now();
  const frame = (now) => { bench.longest = Math.max(bench.longest, now - last); last = now; requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const debug = console.debug;
  console.debug = (...args) => {
    if (/^\\[kest\\] text index opening/.test(String(args[0]))) bench.openedAt = performance.now();
    debug.apply(console, args);
  };
  document.addEventListener('input', () => { bench.lastInput = performance.now(); bench.countedAt = 0; bench.completeAt = 0; bench.shownAt = 0; }, true);
  new MutationObserver(() => {
    if (!bench.countedAt && document.querySelector(bench.countedSelector)) bench.countedAt = performance.now();
    if (!bench.completeAt && document.querySelector('.find-count[data-complete]')) bench.completeAt = performance.now();
    if (!bench.shownAt && document.querySelector(bench.shownSelector)) bench.shownAt = performance.now();
  }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-complete', 'data-query', 'class'] });`;

interface Watched {
  longest: number;
  openedAt: number;
  lastInput: number;
  countedAt: number;
  completeAt: number;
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

  // A new profile: nothing of the file is indexed. The query is pasted as soon as the field is
  // there, which opens the text index (unless its timer after the opening came first); the same
  // search then follows the text pass to its end.
  const profile = newProfile();
  let kest = await Kest.launch(profile);
  try {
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
    const openedBefore = first.openedAt > 0 && first.openedAt < first.lastInput;
    report(
      "first search before indexing → match shown",
      firstMs,
      "ms",
      `page 21 of ${work}${openedBefore ? `; the index opened ${Math.round(first.lastInput - first.openedAt)} ms before the key` : ""}`,
    );
    report("  ratio to pdftotext on those pages (≤ 2)", firstMs / twenty, "×", work);
    report("  longest frame while searching", first.longest, "ms", work);

    await resetLongest(kest);
    await kest.waitFor("window.__find.completeAt > 0", 900_000);
    const pass = await watched(kest);
    const passMs = pass.completeAt - Math.min(pass.openedAt, pass.lastInput);
    report("text pass, whole file: index opened → every page counted", passMs, "ms", work);
    report("  ratio to pdftotext on the whole file (≤ 1.2)", passMs / whole, "×", work);
    report("  longest frame while indexing", pass.longest, "ms", work);

    // A search of the indexed document in the next run, from the last key to the total count.
    kest = await kest.restart();
    await kest.execute(watch);
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')", 120_000);
    await openFind(kest);
    const runs: number[] = [];
    let longest = 0;
    for (const query of ["fox", "brown fox", `page ${pages - 1}, line 16`]) {
      kest.keys("ctrl+a", "BackSpace");
      await resetLongest(kest);
      await kest.execute(`window.__find.countedSelector = arguments[0]`, `.find-count[data-complete][data-query="${query}"]`);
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
