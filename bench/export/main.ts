// Annotated PDF export: Kest's writer (qpdf, in the host) and pdf-lib in Node
// paint the same marks into the same long document, each in its own process;
// time per export and the process's peak memory, side by side. Kest's writer
// also writes the same marks as standard annotations, beside its painted export.
//   KEST_EXPORT_BENCH  the bench program (default: <build>/bench/export/kest_export_bench)
//   KEST_BENCH_SMALL=1 a small document (the CI smoke check); KEST_BENCH_RUNS runs per side
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { median, report } from "../support/report";
import { longDocument, spreadMarks } from "./benchInputs";

interface Measured {
  timesMs: number[];
  startKiB: number;
  peakKiB: number;
  outputBytes: number;
}

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = join(here, "..", "..");
const small = process.env.KEST_BENCH_SMALL === "1";
const pageCount = small ? 200 : 2000;
const markCount = small ? 100 : 1000;
const markedPages = small ? 10 : 100;
const runs = Number(process.env.KEST_BENCH_RUNS ?? (small ? 1 : 5));
const benchProgram =
  process.env.KEST_EXPORT_BENCH ??
  join(repoRoot, process.env.KEST_BUILD_DIR ?? "build", "bench", "export", "kest_export_bench");

const folder = mkdtempSync(join(tmpdir(), "kest-export-bench-"));
const documentPath = join(folder, "long.pdf");
const marksPath = join(folder, "marks.json");
const document = longDocument(pageCount);
writeFileSync(documentPath, document);
writeFileSync(marksPath, JSON.stringify(spreadMarks(markCount, markedPages, pageCount)));

const work = `${pageCount} pages (${(document.length / 1024).toFixed(0)} KiB), ${markCount} marks on ${markedPages} pages`;
const mib = (kib: number) => kib / 1024;

function run(command: string, args: string[], after: string[] = []): Measured | { missing: true } {
  const out = execFileSync(command, [...args, documentPath, marksPath, join(folder, "out.pdf"), String(runs), ...after], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"],
  });
  return JSON.parse(out.trim().split("\n").at(-1)!);
}

function reportSide(who: string, measured: Measured): void {
  report(`${who}: export time (median)`, median(measured.timesMs), "ms", `${work}, ${runs} run${runs === 1 ? "" : "s"}`);
  report(`${who}: peak memory of the process`, mib(measured.peakKiB), "MiB", work);
  report(`${who}: peak memory added by the export`, mib(measured.peakKiB - measured.startKiB), "MiB",
    `over ${mib(measured.startKiB).toFixed(1)} MiB with the input loaded`);
  report(`${who}: annotated file size`, measured.outputBytes / 1024, "KiB", work);
}

try {
  if (existsSync(benchProgram)) {
    reportSide("Kest writer", run(benchProgram, []) as Measured);
    reportSide("Kest writer, marks as annotations", run(benchProgram, [], ["annotations"]) as Measured);
  } else {
    console.log(`Kest writer: ${benchProgram} is not built (cmake target kest_export_bench)`);
  }
  const pdfLib = run(process.execPath, [join(here, "pdfLibExport.mjs")]);
  if ("missing" in pdfLib) console.log("pdf-lib in Node: pdf-lib not installed");
  else reportSide("pdf-lib in Node", pdfLib);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
