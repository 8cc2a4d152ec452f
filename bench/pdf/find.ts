// Find in the document on big generated PDFs in the real app, each figure beside poppler's
// pdftotext on the same file, measured in the same run: a first search before the text pass, the
// text pass itself, a search of the indexed document, and the longest frame meanwhile.
import { execFileSync, spawn } from "node:child_process";
import { closeSync, mkdtempSync, openSync, readdirSync, readFileSync, statSync } from "node:fs";
import { availableParallelism, tmpdir } from "node:os";
import { dirname, join } from "node:path";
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

// Records the longest gap between animation frames (and every frame over two at rest, for the
// timeline), when the text index was opened, search times, when each page finished drawing, and
// every call to the host with its answer; "shown" is the frame after the watched page is drawn
// (raster and text layer) with its current match's tint, when one is asked for.
const watch = `
  const bench = (window.__find = { longest: 0, frames: [], marks: [], drawn: {}, openedAt: 0, lastInput: 0, lastEnter: 0,
    currentAt: 0, countedAt: 0, completeAt: 0, shownAt: 0, shownPage: 0, shownSince: 0, shownTint: true,
    countedSelector: '.find-count[data-complete]' });
  const mark = (what) => bench.marks.push([performance.now(), what]);
  let last = performance.now();
  const frame = (now) => {
    const gap = now - last;
    bench.longest = Math.max(bench.longest, gap);
    if (gap > 34) bench.frames.push([last, gap]);
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const shown = () => {
    const page = bench.shownPage;
    if (!page || bench.shownAt || bench.shownPending || !(bench.drawn[page] > bench.shownSince)) return;
    if (bench.shownTint && !document.querySelector('[data-page-number="' + page + '"] .find-match.current')) return;
    bench.shownPending = true;
    mark('page ' + page + ' shown');
    requestAnimationFrame(() => { bench.shownAt = performance.now(); bench.shownPending = false; });
  };
  bench.watchPage = (page, tint) => { Object.assign(bench, { shownPage: page, shownTint: tint, shownAt: 0, shownSince: performance.now() }); };
  const debug = console.debug;
  console.debug = (...args) => {
    const text = String(args[0]);
    if (/^\\[kest\\] text index opening/.test(text)) bench.openedAt = performance.now();
    const drawn = /^\\[kest\\] page (\\d+) text layer rendered/.exec(text);
    if (drawn) bench.drawn[drawn[1]] = performance.now();
    mark(text.slice(0, 60));
    shown();
    debug.apply(console, args);
  };
  const host = window.webkit?.messageHandlers?.kest;
  if (host) {
    const post = host.postMessage.bind(host);
    host.postMessage = (message) => {
      const call = message.service + '.' + message.op;
      mark('→ ' + call);
      return post(message).then((answer) => { mark('← ' + call + ' (' + String(answer).length + ' B)'); return answer; });
    };
  }
  document.addEventListener('input', () => { bench.lastInput = performance.now(); bench.currentAt = 0; bench.countedAt = 0; bench.completeAt = 0; mark('input'); }, true);
  document.addEventListener('keydown', (event) => { if (event.key === 'Enter') { bench.lastEnter = performance.now(); mark('Enter'); } }, true);
  new MutationObserver(() => {
    const count = document.querySelector('.find-count');
    if (!bench.currentAt && /^\\d+ \\/ \\d+$/.test(count?.textContent ?? '')) { bench.currentAt = performance.now(); mark('current match counted'); }
    if (!bench.countedAt && document.querySelector(bench.countedSelector)) bench.countedAt = performance.now();
    if (!bench.completeAt && document.querySelector('.find-count[data-complete]')) bench.completeAt = performance.now();
    shown();
  }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['data-complete', 'data-query', 'class'] });`;

interface Watched {
  longest: number;
  frames: Array<[number, number]>;
  marks: Array<[number, string]>;
  openedAt: number;
  lastInput: number;
  lastEnter: number;
  currentAt: number;
  countedAt: number;
  completeAt: number;
  shownAt: number;
}

const watched = (kest: Kest) => kest.execute<Watched>("return window.__find");
const resetLongest = (kest: Kest) => kest.execute("window.__find.longest = 0; window.__find.frames = []; window.__find.marks = []");

/** KEST_BENCH_TIMELINE=1 prints what happened around each long frame: where the time went. */
function printTimeline(title: string, seen: Watched, from: number): void {
  if (process.env.KEST_BENCH_TIMELINE !== "1") return;
  console.log(`  timeline, ${title} (ms from the key; frames over 34 ms as [start +gap])`);
  const rows: Array<[number, string]> = [
    ...seen.marks.map(([at, what]): [number, string] => [at, what]),
    ...seen.frames.map(([at, gap]): [number, string] => [at, `[frame +${gap.toFixed(0)}]`]),
  ].sort((a, b) => a[0] - b[0]);
  for (const [at, what] of rows) console.log(`    ${(at - from).toFixed(1).padStart(8)}  ${what}`);
}

/**
 * The text extractor on its own, with nothing else running: one process per core, each asked
 * for its share of the pages in runs of 4 as the host asks, timed from the start of the processes
 * to the end of the last one. What the text pass would take were the machine idle.
 */
async function extractorAloneMs(path: string, pages: number): Promise<number> {
  const program = join(dirname(process.env.KEST_BINARY ?? ""), "kest-text-extractor");
  const processes = availableParallelism();
  const document = openSync(path, "r");
  try {
    const start = performance.now();
    await Promise.all(
      Array.from({ length: processes }, (_, n) => {
        const child = spawn(program, [], { stdio: ["pipe", "pipe", "inherit", document] });
        let commands = "";
        for (let first = 1 + 4 * n; first <= pages; first += 4 * processes) {
          commands += `do ${first} ${Math.min(pages, first + 3)}\n`;
        }
        child.stdin!.end(commands);
        child.stdout!.resume();
        return new Promise<void>((resolve, reject) =>
          child.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`the extractor exited with ${code}`)))),
        );
      }),
    );
    return performance.now() - start;
  } finally {
    closeSync(document);
  }
}

/** The processes `pid` started, from /proc. */
function childrenOf(pid: number): number[] {
  const children: number[] = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const listed = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8");
      children.push(...listed.split(" ").filter(Boolean).map(Number));
    }
  } catch {
    // Ended while it was read.
  }
  return children;
}

/** How many text extractor processes run below `root` (the app's driver), seen from /proc. */
function extractorsRunning(root: number): number {
  let running = 0;
  // The driver starts the app, the app its extractors.
  for (const app of childrenOf(root)) {
    for (const child of childrenOf(app)) {
      try {
        // The kernel keeps the first 15 characters of a program's name.
        if (readFileSync(`/proc/${child}/comm`, "utf8").startsWith("kest-text-extra")) running++;
      } catch {
        // Ended while the list was read.
      }
    }
  }
  return running;
}

/**
 * The text pass with no search waiting: from the first extractor process seen to the last one
 * gone, polled every 5 ms (the processes end once every page is given; the host's last save follows).
 */
async function backgroundPassMs(kest: Kest): Promise<number> {
  const poll = () => new Promise((resolve) => setTimeout(resolve, 5));
  const deadline = performance.now() + 900_000;
  while (extractorsRunning(kest.driverPid) === 0) {
    if (performance.now() > deadline) throw new Error("no text extractor started");
    await poll();
  }
  const start = performance.now();
  while (extractorsRunning(kest.driverPid) > 0) await poll();
  return performance.now() - start;
}

async function openFind(kest: Kest): Promise<void> {
  kest.keys("ctrl+shift+f");
  await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Find in document'");
}

/** Key (Enter in the page field) → the page `ahead` pages on drawn, with no search: the page draw's floor. */
async function goAhead(kest: Kest, ahead: number): Promise<number> {
  const from = await kest.execute<number>("return Number(document.querySelector('.page-indicator').textContent.split('/')[0])");
  const target = from + ahead;
  await kest.click(".page-indicator");
  await kest.waitFor("document.activeElement?.classList.contains('page-number-input')");
  await kest.execute("window.__find.watchPage(arguments[0], false)", target);
  kest.typeText(String(target));
  kest.keys("Return");
  await kest.waitFor("window.__find.shownAt > 0", 30_000);
  const seen = await watched(kest);
  return seen.shownAt - seen.lastEnter;
}

/**
 * The bridge's round trip: a call the host answers at once, from the page and back; 50 calls one
 * after the other, timed together, since the page's clock counts in whole milliseconds.
 */
async function bridgeRoundTrip(kest: Kest): Promise<number> {
  const calls = 50;
  return kest.session.executeAsync<number>(`
    const [calls, done] = arguments;
    const host = window.webkit.messageHandlers.kest;
    const start = performance.now();
    let left = calls;
    const one = () => host.postMessage({ service: 'app', op: 'info', args: {} })
      .then(() => (--left > 0 ? one() : done((performance.now() - start) / calls)));
    one();`, calls);
}

for (const pages of sizes) {
  const path = writeTextDocument(folder, pages);
  const work = `${pages}-page text PDF, ${(statSync(path).size / 2 ** 20).toFixed(2)} MiB`;
  const whole = pdftotextMs(path);
  const twenty = pdftotextMs(path, [1, 21]);
  report("pdftotext, whole file (floor)", whole, "ms", work);
  report("pdftotext, pages 1–21 (floor)", twenty, "ms", work);

  const aloneRuns: number[] = [];
  for (let run = 0; run < 3; run++) aloneRuns.push(await extractorAloneMs(path, pages));
  const alone = median(aloneRuns);
  report(`  the extractor alone: ${availableParallelism()} processes, nothing else running`, alone, "ms", `median of 3, ${work}`);
  report("  its ratio to pdftotext on the whole file", alone / whole, "×", work);

  // The text pass alone, as after any opening: a new profile, no search.
  const quiet = await Kest.launch(newProfile());
  try {
    await quiet.execute(watch);
    await openThroughDialog(quiet, path);
    const backgroundMs = await backgroundPassMs(quiet);
    report("text pass, no search waiting: first extractor → last one ended", backgroundMs, "ms", work);
    report("  ratio to pdftotext on the whole file (≤ 1.2)", backgroundMs / whole, "×", work);
    report("  longest frame from the opening to the pass's end", (await watched(quiet)).longest, "ms", work);
  } finally {
    await quiet.quit();
  }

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
    await kest.execute(`window.__find.watchPage(21, true);
      const field = document.activeElement;
      field.value = 'page 21, line 1:';
      field.dispatchEvent(new Event('input', { bubbles: true }));`);
    await kest.waitFor("window.__find.shownAt > 0", 120_000);
    const first = await watched(kest);
    const firstMs = first.shownAt - first.lastInput;
    const answerMs = first.currentAt - first.lastInput;
    const openedBefore = first.openedAt > 0 && first.openedAt < first.lastInput;
    report(
      "first search before indexing → match shown",
      firstMs,
      "ms",
      `page 21 of ${work}${openedBefore ? `; the index opened ${Math.round(first.lastInput - first.openedAt)} ms before the key` : ""}`,
    );
    report("  ratio to pdftotext on those pages (≤ 2)", firstMs / twenty, "×", work);
    report("  of which the host's answer: key → match counted", answerMs, "ms", work);
    report("  of which the jump: counted → page drawn with its tint", first.shownAt - first.currentAt, "ms", work);
    report("  longest frame while searching", first.longest, "ms", work);
    printTimeline("first search", first, first.lastInput);

    await resetLongest(kest);
    await kest.waitFor("window.__find.completeAt > 0", 900_000);
    const pass = await watched(kest);
    const passMs = pass.completeAt - Math.min(pass.openedAt, pass.lastInput);
    report("text pass, a search following it: index opened → every page counted", passMs, "ms", work);
    report("  ratio to pdftotext on the whole file (≤ 1.2)", passMs / whole, "×", work);
    report("  longest frame while indexing", pass.longest, "ms", work);
    printTimeline("indexing (long frames only)", { ...pass, marks: pass.marks.filter(([at]) => pass.frames.some(([start, gap]) => at >= start - 50 && at <= start + gap)) }, pass.lastInput);

    // A search of the indexed document in the next run, from the last key to the total count.
    kest = await kest.restart();
    await kest.execute(watch);
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')", 120_000);
    // The floors of the first search's parts, on the same document at the same zoom: going 20
    // pages on with no search (median of three), and a call the host answers at once.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const draws: number[] = [];
    for (let i = 0; i < 3; i++) draws.push(await goAhead(kest, 20));
    report("  floor: 20 pages on by page number → page drawn", median(draws), "ms", `median of 3, ${work}`);
    report("  floor: bridge round trip (app.info)", await bridgeRoundTrip(kest), "ms", "mean of 50 calls in a row");
    const queries = ["fox", "brown fox", `page ${pages - 1}, line 16`];
    // The frames' floor while typing: the same queries typed into the notes search field, which
    // repaints the field and the notes list but looks for nothing in the document.
    let typingFloor = 0;
    await kest.click(".search input");
    for (const query of queries) {
      kest.keys("ctrl+a", "BackSpace");
      await new Promise((resolve) => setTimeout(resolve, 300));
      await resetLongest(kest);
      kest.typeText(query);
      await kest.waitFor(`document.activeElement.value === ${JSON.stringify(query)}`, 60_000);
      await new Promise((resolve) => setTimeout(resolve, 300));
      typingFloor = Math.max(typingFloor, (await watched(kest)).longest);
    }
    kest.keys("ctrl+a", "BackSpace");
    await kest.execute("document.activeElement.blur()");
    report("  floor: longest frame typing the same queries into the notes search", typingFloor, "ms", work);
    kest.keys("Home");
    await openFind(kest);
    const runs: number[] = [];
    let longest = 0;
    for (const query of queries) {
      kest.keys("ctrl+a", "BackSpace");
      await resetLongest(kest);
      await kest.execute(`window.__find.countedSelector = arguments[0]`, `.find-count[data-complete][data-query="${query}"]`);
      kest.typeText(query);
      await kest.waitFor(`document.activeElement.value === ${JSON.stringify(query)} && window.__find.countedAt > window.__find.lastInput`, 60_000);
      const searched = await watched(kest);
      printTimeline(`indexed search "${query}"`, searched, searched.lastInput);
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
