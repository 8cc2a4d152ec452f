// Draws the charts of one benchmark run as SVG files with Vega-Lite: one chart per name, one line per series.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as vega from "vega";
import * as vegaLite from "vega-lite";
import type { Plot } from "../support/report";

interface Figure extends Plot {
  value: number;
  unit: string;
}

/** Titles and axes of the charts the benchmarks feed. */
const charts: Record<string, { title: string; x: string; y: string }> = {
  "first-page": { title: "File chosen to first page on screen", x: "pages in the document", y: "ms" },
  memory: { title: "Web process memory after scrolling every page", x: "pages in the document", y: "MiB" },
  "marks-to-screen": { title: "Mark change to the frame that shows it", x: "marks on the file", y: "ms" },
};

const tokens = { ink: "#2a261f", muted: "#6a6256", rule: "#d9d2c3", paper: "#faf7f0" };

function specOf(name: string, figures: Figure[]): vegaLite.TopLevelSpec {
  const { title, x, y } = charts[name] ?? { title: name, x: "size", y: figures[0]?.unit ?? "" };
  return {
    $schema: "https://vega.github.io/schema/vega-lite/v6.json",
    title,
    width: 420,
    height: 240,
    background: tokens.paper,
    config: {
      font: "sans-serif",
      axis: { labelColor: tokens.muted, titleColor: tokens.ink, gridColor: tokens.rule, domainColor: tokens.muted },
      legend: { labelColor: tokens.ink, titleColor: tokens.ink, labelLimit: 280 },
      title: { color: tokens.ink },
    },
    data: { values: figures },
    mark: { type: "line", point: true },
    encoding: {
      x: { field: "x", type: "quantitative", title: x, scale: { type: "log" }, axis: { values: [...new Set(figures.map((f) => f.x))] } },
      y: { field: "value", type: "quantitative", title: y },
      color: { field: "series", type: "nominal", title: null },
    },
  };
}

/** Writes `<chart>.svg` into `folder` for every chart named in the results file; returns the files written. */
export async function renderCharts(resultsFile: string, folder: string): Promise<string[]> {
  const figures: Figure[] = readFileSync(resultsFile, "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => JSON.parse(line));
  const written: string[] = [];
  for (const name of new Set(figures.map((figure) => figure.chart))) {
    const { spec } = vegaLite.compile(specOf(name, figures.filter((figure) => figure.chart === name)));
    const view = new vega.View(vega.parse(spec), { renderer: "none" });
    const path = join(folder, `${name}.svg`);
    writeFileSync(path, await view.toSVG());
    view.finalize();
    written.push(path);
  }
  return written;
}
