// SQL from the page through the real host: one insert round trip (synchronous=FULL)
// and a select of rows shaped like stored marks.
import { Kest } from "../../tests/e2e/support/kest";
import { median, report } from "../support/report";

const small = process.env.KEST_BENCH_SMALL === "1";
const inserts = small ? 20 : 200;
const rows = small ? 500 : 5000;

const measure = `
  const [inserts, rows, done] = arguments;
  const call = (op, args) => window.webkit.messageHandlers.kest.postMessage({ service: 'sql', op, args }).then(JSON.parse);
  (async () => {
    const db = await call('load', { url: 'sqlite:bench.db' });
    await call('execute', { db, query: 'CREATE TABLE IF NOT EXISTS marks (id TEXT PRIMARY KEY, file_path TEXT, page INTEGER, type TEXT, color TEXT, note TEXT, rects TEXT, selected_text TEXT, region TEXT, stroke TEXT, created_at TEXT, updated_at TEXT, opacity REAL)', values: [] });
    await call('execute', { db, query: 'DELETE FROM marks', values: [] });
    const rects = JSON.stringify([{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }]);
    const insert = 'INSERT OR REPLACE INTO marks VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13)';
    const row = (i) => [crypto.randomUUID(), '/tmp/doc.pdf', 1 + (i % 100), 'highlight', '#E8C547', 'note ' + i, rects, 'some words', null, null, new Date().toISOString(), new Date().toISOString(), 0.5];
    const insertMs = [];
    for (let i = 0; i < inserts; i++) {
      const t0 = performance.now();
      await call('execute', { db, query: insert, values: row(i) });
      insertMs.push(performance.now() - t0);
    }
    await call('execute', { db, query: 'BEGIN', values: [] });
    for (let i = inserts; i < rows; i++) await call('execute', { db, query: insert, values: row(i) });
    await call('execute', { db, query: 'COMMIT', values: [] });
    const selectMs = [];
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      const listed = await call('select', { db, query: 'SELECT * FROM marks WHERE file_path = $1 ORDER BY page, created_at', values: ['/tmp/doc.pdf'] });
      selectMs.push(performance.now() - t0);
      if (listed.length !== rows) throw new Error('listed ' + listed.length);
    }
    done({ insertMs, selectMs });
  })().catch((e) => done({ error: String(e.message ?? e) }));`;

const kest = await Kest.launch();
try {
  const result = await kest.session.executeAsync<{ insertMs: number[]; selectMs: number[]; error?: string }>(
    measure,
    inserts,
    rows,
  );
  if (result.error) throw new Error(result.error);
  report("sql insert round trip, synchronous=FULL (median)", median(result.insertMs), "ms", `${inserts} inserts`);
  report("sql select of mark-shaped rows (median)", median(result.selectMs), "ms", `${rows} rows`);
} finally {
  await kest.quit();
}
