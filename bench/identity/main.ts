// File identity and import: the host's fingerprint of a large file against
// sha256sum on the same file, and the import of thousands of annotations from
// the offer to the cards on screen against qpdf listing them. Both watch the
// interface thread: its longest stall while the work runs.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { utimesSync, writeFileSync } from "node:fs";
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
  Promise.resolve().then(() => (${work})(...args)).then(
    () => { clearInterval(beat); done({ ms: performance.now() - t0, stall }); },
    (e) => { clearInterval(beat); done({ error: e.message }); });`;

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
  report("import: open to the offer (annotations read)", offered, "ms", size);
  report("import: offer taken to every card shown", imported.ms, "ms", size);
  report("import: longest interface-thread stall", imported.stall, "ms", size);
  report("import peer: qpdf --json listing the pages' annotations", qpdf, "ms", size);
  report("import: (offer + import) / qpdf listing", (offered + imported.ms) / qpdf, "x", size);
} finally {
  await kest.quit();
}
