// Bulk bytes between the disk and the page: the descriptor channel against a
// fetch() of the same bytes from the custom scheme, with `cat` as the floor.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Kest } from "../../tests/e2e/support/kest";
import { median, report } from "../support/report";

const small = process.env.KEST_BENCH_SMALL === "1";
const sizesMiB = small ? [1] : [1, 10, 100];
const rounds = small ? 1 : 3;

const readByDescriptor = `
  const [path, done] = arguments;
  const transfer = crypto.randomUUID();
  const t0 = performance.now();
  window.webkit.messageHandlers.kest.postMessage({ service: 'fs', op: 'read', args: { path, transfer } })
    .then(() => {
      const bytes = globalThis.__kestBulk.get(transfer).byteLength;
      globalThis.__kestBulk.delete(transfer);
      done({ ms: performance.now() - t0, bytes });
    }, (e) => done({ error: e.message }));`;

const readBySchemeFetch = `
  const [path, done] = arguments;
  const t0 = performance.now();
  fetch('/__automation/file?path=' + encodeURIComponent(path))
    .then((r) => r.arrayBuffer())
    .then((b) => done({ ms: performance.now() - t0, bytes: b.byteLength }), (e) => done({ error: String(e) }));`;

const writeByDescriptor = `
  const [path, size, done] = arguments;
  const bytes = new Uint8Array(size).fill(7);
  const transfer = crypto.randomUUID();
  (globalThis.__kestBulk ??= new Map()).set(transfer, bytes);
  const t0 = performance.now();
  window.webkit.messageHandlers.kest.postMessage({ service: 'fs', op: 'write', args: { path, transfer } })
    .then(() => done({ ms: performance.now() - t0 }), (e) => done({ error: e.message }))
    .finally(() => globalThis.__kestBulk.delete(transfer));`;

interface Timing {
  ms: number;
  bytes?: number;
  error?: string;
}

const kest = await Kest.launch();
try {
  for (const mib of sizesMiB) {
    const path = join(kest.profile.root, `bulk-${mib}.bin`);
    writeFileSync(path, randomBytes(mib * 1024 * 1024));
    await kest.queueDialogAnswers(path);
    await kest.callHost("dialog", "open", { filters: [] });

    const fd: number[] = [];
    const scheme: number[] = [];
    const cat: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const a = await kest.session.executeAsync<Timing>(readByDescriptor, path);
      const b = await kest.session.executeAsync<Timing>(readBySchemeFetch, path);
      if (a.error || b.error) throw new Error(a.error ?? b.error);
      fd.push(a.ms);
      scheme.push(b.ms);
      const t0 = performance.now();
      execFileSync("sh", ["-c", `cat "${path}" > /dev/null`]);
      cat.push(performance.now() - t0);
    }
    const work = `${mib} MiB, median of ${rounds}`;
    report("read into page: descriptor channel", median(fd), "ms", work);
    report("read into page: custom-scheme fetch", median(scheme), "ms", work);
    report("read into page: speed-up of descriptor channel", median(scheme) / median(fd), "x", work);
    report("read floor: cat to /dev/null (warm cache)", median(cat), "ms", work);
  }

  const writeMiB = small ? 1 : 100;
  const target = join(kest.profile.root, "written.bin");
  await kest.queueDialogAnswers(target);
  await kest.callHost("dialog", "save", { defaultPath: "written.bin", filters: [] });
  const writes: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const w = await kest.session.executeAsync<Timing>(writeByDescriptor, target, writeMiB * 1024 * 1024);
    if (w.error) throw new Error(w.error);
    writes.push(w.ms);
  }
  report("write from page: descriptor channel, synced", median(writes), "ms", `${writeMiB} MiB, median of ${rounds}`);
} finally {
  await kest.quit();
}
