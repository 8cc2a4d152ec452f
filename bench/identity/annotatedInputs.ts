// A PDF holding many annotations of the kinds other readers write, spread over its pages;
// every other one named (/NM) with a UUID, as many readers name theirs.
import { writeFileSync } from "node:fs";
import { serializePdf } from "../../tests/e2e/fixtures/pdf";

const kinds = [
  (x: number, y: number) =>
    `<< /Type /Annot /Subtype /Highlight /Rect [${x} ${y} ${x + 60} ${y + 12}] /QuadPoints [${x} ${y + 12} ${x + 60} ${y + 12} ${x} ${y} ${x + 60} ${y}] /C [1 0.92 0.23] /CA 0.4 /Contents (Seen) >>`,
  (x: number, y: number) =>
    `<< /Type /Annot /Subtype /Ink /Rect [${x} ${y} ${x + 60} ${y + 12}] /InkList [[${x} ${y} ${x + 30} ${y + 12} ${x + 60} ${y}]] /C [0 0 1] /BS << /W 2 >> >>`,
  (x: number, y: number) => `<< /Type /Annot /Subtype /Square /Rect [${x} ${y} ${x + 60} ${y + 12}] /C [1 0 0] >>`,
  (x: number, y: number) => `<< /Type /Annot /Subtype /Text /Rect [${x} ${y} ${x + 12} ${y + 12}] /Contents (A note) >>`,
];

/** `count` annotations, 100 on each page (a grid of 5 columns and 20 rows), kinds in turn. */
export function manyAnnotationsPdf(count: number): Buffer {
  const perPage = 100;
  const pages = Math.ceil(count / perPage);
  const objects: string[] = [];
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const pageIds: number[] = [];
  let next = 4;
  for (let p = 0; p < pages; p++) {
    const pageId = next++;
    const contentId = next++;
    pageIds.push(pageId);
    const annots: number[] = [];
    for (let i = 0; i < perPage && p * perPage + i < count; i++) {
      const id = next++;
      annots.push(id);
      const n = p * perPage + i;
      const annotation = kinds[n % kinds.length]!(40 + (i % 5) * 110, 740 - Math.floor(i / 5) * 36);
      const name = `5eed0000-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;
      objects[id] = n % 2 === 0 ? annotation.replace(/>>$/, `/NM (${name}) >>`) : annotation;
    }
    const content = `BT /F1 10 Tf 40 760 Td (Page ${p + 1} with words to highlight) Tj ET`;
    objects[contentId] = `<< /Length ${content.length} >>\nstream\n${content}\nendstream`;
    objects[pageId] = `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents ${contentId} 0 R /Annots [${annots.map((id) => `${id} 0 R`).join(" ")}] >>`;
  }
  objects[2] = `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pages} >>`;
  return serializePdf(objects, { version: "1.7" });
}

export function writeManyAnnotationsPdf(path: string, count: number): string {
  writeFileSync(path, manyAnnotationsPdf(count));
  return path;
}
