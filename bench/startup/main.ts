// Start-up: time from the kest process starting to its entry page's load event,
// median of several runs, with the binary's size and the built-in files' sizes.
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Kest, kestBinary } from "../../tests/e2e/support/kest";
import { median, report } from "../support/report";

const runs = Number(process.env.KEST_BENCH_RUNS ?? (process.env.KEST_BENCH_SMALL === "1" ? 1 : 7));

function folderBytes(dir: string): number {
  return readdirSync(dir, { withFileTypes: true }).reduce(
    (sum, e) => sum + (e.isDirectory() ? folderBytes(join(dir, e.name)) : statSync(join(dir, e.name)).size),
    0,
  );
}

const samples: number[] = [];
let requestedAt = 0;
for (let i = 0; i < runs; i++) {
  // WebKitWebDriver is already listening: the session request spawns kest at once.
  const kest = await Kest.launch(undefined, (spawnedAt) => (requestedAt = spawnedAt));
  const loadEnd = await kest.execute<number>(
    "return performance.timeOrigin + performance.getEntriesByType('navigation')[0].loadEventEnd",
  );
  samples.push(loadEnd - requestedAt);
  await kest.quit();
}

const buildDir = join(kestBinary, "..");
report("startup to entry page loaded (median)", median(samples), "ms", `${runs} runs`);
report("kest binary size", statSync(kestBinary).size / 1024, "KiB");
report("built-in files, compressed", folderBytes(join(buildDir, "embedded", "blobs")) / 1024, "KiB");
report("built-in files, raw", folderBytes(join(buildDir, "ui-dist")) / 1024, "KiB");

