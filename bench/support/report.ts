// One line per figure, with the size of the work it measured; figures meant for a chart are also kept for it.
import { appendFileSync } from "node:fs";

/** Where a figure goes in the charts: which chart, which line of it, at which size of the work. */
export interface Plot {
  chart: string;
  series: string;
  x: number;
}

export function report(what: string, value: number, unit: string, work = "", plot?: Plot): void {
  const figure = value >= 100 ? value.toFixed(0) : value.toFixed(2);
  console.log(`${what.padEnd(48)} ${figure.padStart(10)} ${unit.padEnd(6)} ${work}`);
  // bench/run-all names the file; a benchmark run alone keeps nothing.
  const results = process.env.KEST_BENCH_RESULTS;
  if (plot && results) appendFileSync(results, `${JSON.stringify({ ...plot, value, unit })}\n`);
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}
