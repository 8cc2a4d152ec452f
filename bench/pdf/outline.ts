// The outline panel on a long outline in the real app: opening it, scrolling its list from the first
// entry to the last, and walking it by Page Down, with the interface's longest frame and the app's CPU
// time during each. Floors: qpdf reading the same outline as a whole process, and the app at rest.
import { execFileSync } from "node:child_process";
import { statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Kest } from "../../tests/e2e/support/kest";
import { navigationPdf, type OutlineSpec } from "../../tests/e2e/support/navigationPdf";
import { openThroughDialog } from "../../tests/e2e/support/page";
import { report } from "../support/report";
import { appCpuMs } from "./appCpuTime";

/** Chapters of three sections each, spread over the pages: `entries` in all. */
function writeOutlinedDocument(folder: string, pageCount: number, entries: number): string {
  const chapters = Math.ceil(entries / 4);
  const outline: OutlineSpec[] = Array.from({ length: chapters }, (_, c) => ({
    title: `Chapter ${c + 1}`,
    toPage: 1 + Math.floor((c * pageCount) / chapters),
    items: Array.from({ length: 3 }, (_, s) => ({ title: `Section ${c + 1}.${s + 1}`, toPage: 1 + Math.floor((c * pageCount) / chapters), top: 600 - s * 150 })),
  }));
  const pages = Array.from({ length: pageCount }, (_, i) => ({ lines: [`Page ${i + 1}`] }));
  const path = join(folder, `outline-${entries}.pdf`);
  writeFileSync(path, navigationPdf(pages, outline));
  return path;
}

// Records every frame's length from now on, and the time of the next click.
const watchFrames = `
  const bench = (window.__outlineBench = { clickedAt: 0, shownAt: 0, longest: 0, last: performance.now() });
  document.addEventListener('click', () => { bench.clickedAt ||= performance.now(); }, { capture: true, once: true });
  const frame = (now) => {
    bench.longest = Math.max(bench.longest, now - bench.last);
    bench.last = now;
    if (!bench.shownAt && document.querySelector('.outline-row')) bench.shownAt = now;
    if (!bench.stop) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

// One screen of the list further per frame, until its end; resolves with the time taken and the longest frame.
const scrollList = `
  const done = arguments[arguments.length - 1];
  const list = document.querySelector('.outline-list');
  const start = performance.now();
  let last = start, longest = 0, screens = 0;
  const step = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) return done({ ms: now - start, longest, rows: document.querySelectorAll('.outline-row').length, screens });
    list.scrollTop += list.clientHeight;
    screens++;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

// The keyboard in the tree: Page Down once a frame from the first entry until the focus is on the last
// one; resolves with the time taken, the longest frame and the keys pressed.
const pageThroughTree = `
  const [lastTitle, done] = arguments;
  const list = document.querySelector('.outline-list');
  list.querySelector('.outline-row[tabindex="0"]').focus();
  list.querySelector('.outline-row[tabindex="0"]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true, cancelable: true }));
  const start = performance.now();
  let last = start, longest = 0, keys = 0;
  const step = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    const focused = document.activeElement;
    if (focused?.getAttribute('aria-label') === lastTitle) return done({ ms: now - start, longest, keys });
    if (keys > 10000 || !focused?.classList.contains('outline-row')) return done({ ms: now - start, longest, keys, lost: true });
    focused.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown', bubbles: true, cancelable: true }));
    keys++;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

export async function outlineBenchmark(folder: string, small: boolean): Promise<void> {
  const entries = small ? 500 : 5000;
  const pageCount = small ? 100 : 2000;
  const path = writeOutlinedDocument(folder, pageCount, entries);
  const work = `${entries} entries (${entries / 4} chapters on the first level), ${pageCount}-page PDF, ${(statSync(path).size / 2 ** 20).toFixed(2)} MiB`;

  const started = performance.now();
  execFileSync("qpdf", ["--json", "--json-key=outlines", path], { maxBuffer: 1 << 28 });
  report("floor: qpdf reads the outline (whole process)", performance.now() - started, "ms", work);

  const kest = await Kest.launch();
  try {
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('button[aria-label=\"Outline\"]')?.disabled === false", 60_000);
    const settle = (ms: number) => new Promise((r) => setTimeout(r, ms));
    // The app settles first (the background text pass of a new document, the first pages drawn), so that
    // what it spends at rest is a steady floor; up to a minute.
    for (let waited = 0, before = appCpuMs(); waited < 60; waited++) {
      await settle(1000);
      const now = appCpuMs();
      if (now - before < 150) break;
      before = now;
    }
    // The floors for frames: the same app doing nothing over the same time, on this machine at this moment.
    await kest.execute(watchFrames);
    let cpu = appCpuMs();
    await settle(2000);
    const idle = await kest.execute<number>("window.__outlineBench.stop = true; return window.__outlineBench.longest");
    report("floor: longest frame with the app at rest, 2 s", idle, "ms", work);
    const restCpu = appCpuMs() - cpu;
    report("floor: app CPU at rest, 2 s", restCpu, "ms", work);
    // CPU beyond what the app spends at rest over the same time (the frame clock, the background text pass).
    const beyondRest = (spent: number, ms: number) => Math.max(0, spent - (restCpu * ms) / 2000);

    // The panel opened, its entries shown, and frames watched over the 2 s after (the destinations are
    // placed on pages in the background meanwhile); then closed again.
    const openPanel = async (how: string) => {
      await kest.execute(watchFrames);
      cpu = appCpuMs();
      const started = performance.now();
      await kest.click('button[aria-label="Outline"]');
      await kest.waitFor("window.__outlineBench.shownAt > 0", 60_000);
      await settle(2000);
      const open = await kest.execute<{ clickedAt: number; shownAt: number; longest: number }>("window.__outlineBench.stop = true; return window.__outlineBench");
      report(`outline button → entries shown, ${how}`, open.shownAt - open.clickedAt, "ms", work);
      report(`longest frame, opening ${how} and the 2 s after`, open.longest, "ms", `${work}; target ≤ 50 ms`);
      report(`app CPU beyond rest, opening ${how} and the 2 s after`, beyondRest(appCpuMs() - cpu, performance.now() - started), "ms", work);
    };
    await settle(3000);
    await openPanel("the panel beside the pages");

    cpu = appCpuMs();
    const scrolled = await kest.session.executeAsync<{ ms: number; longest: number; rows: number; screens: number }>(scrollList);
    const scrollCpu = appCpuMs() - cpu;
    report("outline list scrolled first → last, a screen a frame", scrolled.ms, "ms", `${work}; ${scrolled.screens} screens`);
    report("longest frame while scrolling the outline", scrolled.longest, "ms", `${work}; ${scrolled.rows} rows made at a time; target ≤ 50 ms`);
    report("app CPU beyond rest per screen scrolled", beyondRest(scrollCpu, scrolled.ms) / scrolled.screens, "ms", `${work}; ${scrolled.screens} screens`);

    cpu = appCpuMs();
    const keyed = await kest.session.executeAsync<{ ms: number; longest: number; keys: number; lost?: boolean }>(pageThroughTree, `Chapter ${entries / 4}`);
    const keyCpu = appCpuMs() - cpu;
    if (keyed.lost) throw new Error(`Page Down in the outline lost the focus or never reached the end (${keyed.keys} keys)`);
    report("outline walked by Page Down, first → last", keyed.ms, "ms", `${work}; ${keyed.keys} keys, one a frame`);
    report("longest frame while walking it by keys", keyed.longest, "ms", `${work}; target ≤ 50 ms`);
    report("app CPU beyond rest per Page Down in the tree", beyondRest(keyCpu, keyed.ms) / keyed.keys, "ms", `${work}; ${keyed.keys} keys`);
  } finally {
    await kest.quit();
  }
}
