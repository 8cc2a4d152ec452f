// The documents the viewer benchmark opens: many pages of text, or full-page photographs.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pagesPdf } from "../../tests/e2e/support/pdfPages";

export function writeTextDocument(folder: string, pageCount: number): string {
  const pages = Array.from({ length: pageCount }, (_, i) => ({
    lines: Array.from({ length: 16 }, (_, n) => `Page ${i + 1}, line ${n + 1}: the quick brown fox jumps over the lazy dog`),
  }));
  const path = join(folder, `text-${pageCount}.pdf`);
  writeFileSync(path, pagesPdf(pages));
  return path;
}

/** A noisy photograph-like JPEG of about half a megabyte, so pages cost what scans cost. */
function noisyJpeg(folder: string): Buffer {
  const path = join(folder, "scan.jpg");
  execFileSync("convert", ["-size", "1275x1650", "plasma:", "-attenuate", "0.6", "+noise", "Gaussian", "-quality", "78", path]);
  return readFileSync(path);
}

/** Every page its own image object (the engine decodes each), one JPEG's bytes repeated. */
export function writeImageDocument(folder: string, pageCount: number): string {
  const jpeg = noisyJpeg(folder);
  const { width, height } = { width: 1275, height: 1650 };
  const parts: Buffer[] = [];
  const offsets: number[] = [];
  let length = 0;
  const add = (chunk: Buffer | string) => {
    const bytes = typeof chunk === "string" ? Buffer.from(chunk, "latin1") : chunk;
    parts.push(bytes);
    length += bytes.length;
  };
  const object = (id: number, ...body: Array<Buffer | string>) => {
    offsets[id] = length;
    add(`${id} 0 obj\n`);
    body.forEach(add);
    add("\nendobj\n");
  };
  add("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  // 1 catalog, 2 page tree, then per page: page, contents, image.
  const pageId = (i: number) => 3 + i * 3;
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(2, `<< /Type /Pages /Kids [${Array.from({ length: pageCount }, (_, i) => `${pageId(i)} 0 R`).join(" ")}] /Count ${pageCount} >>`);
  const content = "q 612 0 0 792 0 0 cm /Im1 Do Q";
  for (let i = 0; i < pageCount; i++) {
    const id = pageId(i);
    object(id, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 ${id + 2} 0 R >> >> /Contents ${id + 1} 0 R >>`);
    object(id + 1, `<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    object(
      id + 2,
      `<< /Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>\nstream\n`,
      jpeg,
      "\nendstream",
    );
  }
  const xref = length;
  const count = pageId(pageCount);
  add(`xref\n0 ${count}\n0000000000 65535 f \n`);
  for (let id = 1; id < count; id++) add(`${String(offsets[id]).padStart(10, "0")} 00000 n \n`);
  add(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  const path = join(folder, `images-${pageCount}.pdf`);
  writeFileSync(path, Buffer.concat(parts));
  return path;
}
