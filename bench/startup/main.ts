// Start-up, Kest beside its floor: from the program being asked to start (through
// WebKitWebDriver, the same way for both) to its entry page's load event and first
// paint, median of several alternating runs; each run's time split where it goes
// (before the page's clock starts: the process, GTK, the window and the web process
// with its extension; then the entry page's fetch, its parse, its scripts with the
// first render), with the binary's and the entry bundle's sizes.
//   KEST_STARTUP_FLOOR  the floor program (default: <build>/bench/startup/kest_startup_floor)
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { Kest, kestBinary } from "../../tests/e2e/support/kest";
import { median, report } from "../support/report";

const small = process.env.KEST_BENCH_SMALL === "1";
const runs = Number(process.env.KEST_BENCH_RUNS ?? (small ? 1 : 7));
const buildDir = join(kestBinary, "..");
const floorBinary = process.env.KEST_STARTUP_FLOOR ?? join(buildDir, "bench", "startup", "kest_startup_floor");

/** Milliseconds from the start request to each point of the entry page's loading. */
interface Timeline {
  pageClock: number;
  entryFetched: number;
  parsed: number;
  scriptsRun: number;
  loaded: number;
  firstPaint: number;
}

const pageTimeline = `
  const n = performance.getEntriesByType('navigation')[0];
  const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
  return { origin: performance.timeOrigin, responseEnd: n.responseEnd, domInteractive: n.domInteractive,
           domContentLoaded: n.domContentLoadedEventEnd, load: n.loadEventEnd, paint: paint ? paint.startTime : null };`;

interface PageTimes {
  origin: number;
  responseEnd: number;
  domInteractive: number;
  domContentLoaded: number;
  load: number;
  paint: number | null;
}

async function startOnce(binary: string): Promise<Timeline> {
  let requestedAt = 0;
  // WebKitWebDriver is already listening: the session request spawns the program at once.
  const app = await Kest.launch(undefined, (at) => (requestedAt = at), { binary });
  try {
    // The first paint is recorded a frame after the load at the latest.
    await app.waitFor("performance.getEntriesByType('paint').length > 0", 2000).catch(() => undefined);
    const t = await app.execute<PageTimes>(pageTimeline);
    const since = (pageMs: number) => t.origin + pageMs - requestedAt;
    return {
      pageClock: since(0),
      entryFetched: since(t.responseEnd),
      parsed: since(t.domInteractive),
      scriptsRun: since(t.domContentLoaded),
      loaded: since(t.load),
      firstPaint: t.paint === null ? Number.NaN : since(t.paint),
    };
  } finally {
    await app.quit();
  }
}

function folderBytes(dir: string): number {
  return readdirSync(dir, { withFileTypes: true }).reduce(
    (sum, e) => sum + (e.isDirectory() ? folderBytes(join(dir, e.name)) : statSync(join(dir, e.name)).size),
    0,
  );
}

/** The scripts the entry page loads before its first render: the entry module and its static imports. */
function entryScriptBytes(dist: string): number {
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const scripts = [...html.matchAll(/(?:src|href)="\/(assets\/[^"]+\.js)"/g)].map((m) => m[1]!);
  return scripts.reduce((sum, file) => sum + statSync(join(dist, file)).size, 0);
}

if (!existsSync(floorBinary)) throw new Error(`${floorBinary} is not built (cmake target kest_startup_floor)`);

const kestRuns: Timeline[] = [];
const floorRuns: Timeline[] = [];
for (let i = 0; i < runs; i++) {
  floorRuns.push(await startOnce(floorBinary));
  kestRuns.push(await startOnce(kestBinary));
}

const work = `${runs} run${runs === 1 ? "" : "s"} each, alternating`;
const phases: Array<[string, keyof Timeline]> = [
  ["page clock starts (process, GTK, web process)", "pageClock"],
  ["entry page fetched", "entryFetched"],
  ["entry page parsed", "parsed"],
  ["scripts run, first render (DOMContentLoaded)", "scriptsRun"],
];
for (const [label, key] of phases) {
  report(`kest: ${label}`, median(kestRuns.map((r) => r[key])), "ms", work);
  report(`floor: ${label}`, median(floorRuns.map((r) => r[key])), "ms", work);
}
const kestLoad = median(kestRuns.map((r) => r.loaded));
const floorLoad = median(floorRuns.map((r) => r.loaded));
report("kest: start-up to entry page loaded", kestLoad, "ms", work);
report("floor: start-up to entry page loaded", floorLoad, "ms", `${work}; GTK 4 + WebKitGTK, one-line page`);
report("kest / floor, entry page loaded", kestLoad / floorLoad, "×", "target ≤ 1.3");
const kestPaint = median(kestRuns.map((r) => r.firstPaint));
const floorPaint = median(floorRuns.map((r) => r.firstPaint));
if (Number.isFinite(kestPaint) && Number.isFinite(floorPaint)) {
  report("kest: start-up to first paint", kestPaint, "ms", work);
  report("floor: start-up to first paint", floorPaint, "ms", work);
  report("kest / floor, first paint", kestPaint / floorPaint, "×", "target ≤ 1.3");
}

const dist = join(buildDir, "ui-dist");
report("kest binary size", statSync(kestBinary).size / 1024, "KiB");
report("floor binary size", statSync(floorBinary).size / 1024, "KiB");
report("entry scripts (before the first render), raw", entryScriptBytes(dist) / 1024, "KiB");
report("built-in files, compressed", folderBytes(join(buildDir, "embedded", "blobs")) / 1024, "KiB");
report("built-in files, raw", folderBytes(dist) / 1024, "KiB");
