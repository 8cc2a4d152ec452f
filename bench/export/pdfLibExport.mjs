// The same export done with pdf-lib in Node, measured beside Kest's writer as an
// anchor (pdf-lib is no dependency of Kest). Prints one JSON line; when pdf-lib
// is not installed, prints {"missing": true}.
//   node pdfLibExport.mjs DOCUMENT.pdf MARKS.json OUTPUT.pdf RUNS
import { readFileSync, writeFileSync } from "node:fs";

const [documentPath, marksPath, outputPath, runsText] = process.argv.slice(2);

let pdfLib;
try {
  pdfLib = await import("pdf-lib");
} catch {
  console.log(JSON.stringify({ missing: true }));
  process.exit(0);
}
const { PDFDocument, LineCapStyle, rgb } = pdfLib;

function parseHexColor(text) {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text ?? "");
  if (!match) return rgb(1, 1, 0);
  return rgb(...match.slice(1).map((pair) => parseInt(pair, 16) / 255));
}

async function annotate(bytes, marks) {
  const pdf = await PDFDocument.load(bytes, { updateMetadata: false });
  const pages = pdf.getPages();
  for (const mark of marks) {
    const page = pages[mark.page - 1];
    if (!page) continue;
    const { width: W, height: H } = page.getSize();
    const color = parseHexColor(mark.color);
    const alpha = mark.opacity ?? 0.5;
    const box = (r) => ({ x: r.x * W, y: H - (r.y * H + r.height * H), width: r.width * W, height: r.height * H });
    if (mark.type === "highlight" && mark.rects) {
      for (const r of mark.rects) page.drawRectangle({ ...box(r), color, opacity: alpha, borderWidth: 0 });
    } else if (mark.type === "draw" && mark.stroke) {
      const thickness = Math.max(1, mark.stroke.width * W);
      const points = mark.stroke.points.map((p) => ({ x: p.x * W, y: H - p.y * H }));
      for (let i = 1; i < points.length; i++) {
        page.drawLine({ start: points[i - 1], end: points[i], thickness, color, opacity: alpha, lineCap: LineCapStyle.Round });
      }
    } else if (mark.type === "region" && mark.region) {
      page.drawRectangle({ ...box(mark.region), borderColor: color, borderWidth: 2, borderOpacity: 1 });
    }
  }
  const now = new Date();
  pdf.setProducer("pdf-lib");
  pdf.setModificationDate(now);
  return pdf.save();
}

const document = readFileSync(documentPath);
const marks = JSON.parse(readFileSync(marksPath, "utf8"));
const startKiB = Math.round(process.memoryUsage.rss() / 1024);
const timesMs = [];
let output;
for (let run = 0; run < Number(runsText); run++) {
  const begun = performance.now();
  output = await annotate(document, marks);
  timesMs.push(performance.now() - begun);
}
writeFileSync(outputPath, output);
console.log(
  JSON.stringify({ timesMs, startKiB, peakKiB: process.resourceUsage().maxRSS, outputBytes: output.length }),
);
