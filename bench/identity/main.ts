// File identity and import: the host's fingerprint of a large file against
// sha256sum on the same file, and the import of thousands of annotations from
// the offer to the cards on screen against qpdf listing them. Both watch the
// interface thread: its longest stall while the work runs. The import's store
// (one transaction in the host, asked from the page) is set beside the same
// rows stored in one transaction by SQLite in this process.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { utimesSync, writeFileSync } from "node:fs";
import Database from "better-sqlite3";
import { join } from "node:path";
import { Kest } from "../../tests/e2e/support/kest";
import { openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { writeManyAnnotationsPdf } from "./annotatedInputs";

const small = process.env.KEST_BENCH_SMALL === "1";
const fingerprintMiB = small ? 4 : 100;
const annotationCount = small ? 200 : 5000;
const rounds = small ? 1 : 3;

// Runs `work` in the page while a 5 ms timer measures how long the interface thread is kept from it.
const timedInPage = (work: string) => `
  const done = arguments[arguments.length - 1];
  const args = [...arguments].slice(0, -1);
  let last = performance.now(), stall = 0;
  const beat = setInterval(() => { const now = performance.now(); stall = Math.max(stall, now - last); last = now; }, 5);
  const t0 = performance.now();
  // The last stall may end with the work itself, before the timer gets to run again.
  const finish = () => { clearInterval(beat); stall = Math.max(stall, performance.now() - last); };
  Promise.resolve().then(() => (${work})(...args)).then(
    () => { finish(); done({ ms: performance.now() - t0, stall }); },
    (e) => { finish(); done({ error: e.message }); });`;

interface Timing {
  ms: number;
  stall: number;
  error?: string;
}

const kest = await Kest.launch();
try {
  // The fingerprint, hashed anew each round: a new modification time is a new version.
  const big = join(kest.profile.root, "large.pdf");
  writeFileSync(big, randomBytes(fingerprintMiB * 1024 * 1024));
  await kest.queueDialogAnswers(big);
  await kest.callHost("dialog", "open", { filters: [] });
  const host: number[] = [];
  const stalls: number[] = [];
  const floor: number[] = [];
  for (let i = 0; i < rounds; i++) {
    utimesSync(big, new Date(), new Date(Date.UTC(2020, 0, 1, 0, 0, i)));
    const t = await kest.session.executeAsync<Timing>(
      timedInPage(`(path) => window.webkit.messageHandlers.kest.postMessage({ service: 'identity', op: 'fingerprint', args: { path } })`),
      big,
    );
    if (t.error) throw new Error(t.error);
    host.push(t.ms);
    stalls.push(t.stall);
    const t0 = performance.now();
    execFileSync("sha256sum", [big]);
    floor.push(performance.now() - t0);
  }
  const work = `${fingerprintMiB} MiB, median of ${rounds}`;
  report("fingerprint: host, from the page", median(host), "ms", work);
  report("fingerprint floor: sha256sum (warm cache)", median(floor), "ms", work);
  report("fingerprint: host / sha256sum", median(host) / median(floor), "x", work);
  report("fingerprint: longest interface-thread stall", Math.max(...stalls), "ms", work);

  // The import: open, wait for the offer, take it, wait for every card.
  const pdf = writeManyAnnotationsPdf(join(kest.profile.root, "reviewed.pdf"), annotationCount);
  const opened = performance.now();
  await openThroughDialog(kest, pdf);
  await kest.waitFor("document.querySelector('.arrival-notice-action')", 120_000);
  const offered = performance.now() - opened;
  const imported = await kest.session.executeAsync<Timing>(
    timedInPage(`(count) => new Promise((resolve) => {
      document.querySelector('.arrival-notice-action').click();
      const check = () => document.querySelector('.notes-count')?.textContent === String(count) ? resolve() : setTimeout(check, 10);
      check();
    })`),
    annotationCount,
  );
  if (imported.error) throw new Error(imported.error);
  const t0 = performance.now();
  execFileSync("qpdf", ["--json", "--json-key=pages", pdf], { maxBuffer: 1 << 28 });
  const qpdf = performance.now() - t0;
  const size = `${annotationCount} annotations on ${Math.ceil(annotationCount / 100)} pages`;

  // The store alone: the imported rows once more, into a table of the same
  // columns, by the host's one-transaction call from the page, and by SQLite here.
  const stored = await kest.session.executeAsync<Timing & { rows?: unknown[][] }>(
    timedInPage(`async (path) => {
      const call = (op, args) => window.webkit.messageHandlers.kest.postMessage({ service: 'sql', op, args }).then(JSON.parse);
      const db = await call('load', { url: 'sqlite:kest.db' });
      await call('execute', { db, query: 'CREATE TABLE IF NOT EXISTS bench_store AS SELECT * FROM annotations WHERE 0' });
      const rows = (await call('select', { db, query: 'SELECT * FROM annotations WHERE filePath = $1', values: [path] })).map(Object.values);
      window.kestBenchRows = rows;
      const columns = rows[0].map((_, i) => '$' + (i + 1)).join(', ');
      const t0 = performance.now();
      await call('executeMany', { db, query: 'INSERT INTO bench_store VALUES (' + columns + ')', rows: JSON.stringify(rows) });
      window.kestBenchStoreMs = performance.now() - t0;
    }`),
    pdf,
  );
  if (stored.error) throw new Error(stored.error);
  const storeMs = await kest.execute<number>("return window.kestBenchStoreMs");
  const rows = await kest.execute<unknown[][]>("return window.kestBenchRows");
  const scratch = new Database(join(kest.profile.root, "floor.db"));
  scratch.pragma("journal_mode = WAL");
  scratch.pragma("synchronous = FULL");
  scratch.exec(`CREATE TABLE t (${rows[0]!.map((_, i) => `c${i}`).join(", ")})`);
  const insert = scratch.prepare(`INSERT INTO t VALUES (${rows[0]!.map(() => "?").join(", ")})`);
  const f0 = performance.now();
  scratch.transaction(() => rows.forEach((row) => insert.run(...row)))();
  const floorMs = performance.now() - f0;
  scratch.close();
  report("import: open to the offer (annotations read)", offered, "ms", size);
  report("import: offer taken to every card shown", imported.ms, "ms", size);
  report("import: longest interface-thread stall", imported.stall, "ms", size);
  report("import peer: qpdf --json listing the pages' annotations", qpdf, "ms", size);
  report("import: (offer + import) / qpdf listing", (offered + imported.ms) / qpdf, "x", size);
  report("import store: one host transaction, from the page", storeMs, "ms", `${rows.length} marks`);
  report("import store floor: SQLite in Node, one transaction", floorMs, "ms", `${rows.length} marks`);
  report("import store: host / SQLite in Node", storeMs / floorMs, "x", `${rows.length} marks`);
} finally {
  await kest.quit();
}
