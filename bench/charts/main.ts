// Turns the figures kept by a run of every benchmark into bench/charts/*.svg.
import { existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { renderCharts } from "./render";

const results = process.env.KEST_BENCH_RESULTS;
if (!results || !existsSync(results)) {
  console.log("no figures kept for charts (run through bench/run-all)");
} else {
  // The smoke run's figures are no measurement: its charts stay out of the tree.
  const folder = process.env.KEST_BENCH_SMALL === "1" ? mkdtempSync(join(tmpdir(), "kest-charts-")) : new URL(".", import.meta.url).pathname;
  for (const path of await renderCharts(results, folder)) console.log(`chart written: ${path}`);
}
