// PDFs with chosen page geometry, text and images, written as a few lines of PDF syntax.
import { execFileSync } from "node:child_process";
import { serializePdf } from "../fixtures/pdf";

export interface PageSpec {
  mediaBox?: [number, number, number, number];
  rotate?: number;
  /** The part of the media box that viewers show. */
  cropBox?: [number, number, number, number];
  /** Lines of Helvetica 24 pt text (Windows-1252 characters), 40 pt apart, from 100 pt below the box's top. */
  lines?: string[];
  /** Helvetica runs of any size, each baseline `top` points below the box's top, starting 72 pt from its left. */
  runs?: Array<{ text: string; size: number; top: number }>;
  /** Covers the whole box with a grey image and no text, like a scanned sheet. */
  scanned?: boolean;
}

function stream(content: string, dictionary = ""): string {
  return `<< ${dictionary} /Length ${content.length} >>\nstream\n${content}\nendstream`;
}

export function pagesPdf(pages: PageSpec[]): Buffer {
  // 1 catalog, 2 page tree, 3 font, 4 image, then a page and its contents per page.
  const pageIds = pages.map((_, i) => 5 + i * 2);
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pages.length} >>`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    stream("40 80 60 A0 >", "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /ASCIIHexDecode"),
  ];
  pages.forEach((page, i) => {
    const [x0, y0, x1, y1] = page.mediaBox ?? [0, 0, 612, 792];
    const runs = [
      ...(page.lines ?? []).map((text, n) => ({ text, size: 24, top: 100 + n * 40 })),
      ...(page.runs ?? []),
    ];
    const text = runs
      .map(({ text, size, top }) => `BT /F1 ${size} Tf ${x0 + 72} ${y1 - top} Td (${text.replace(/[\\()]/g, (c) => `\\${c}`)}) Tj ET`)
      .join("\n");
    const image = page.scanned ? `q ${x1 - x0} 0 0 ${y1 - y0} ${x0} ${y0} cm /Im1 Do Q` : "";
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [${x0} ${y0} ${x1} ${y1}] /Rotate ${page.rotate ?? 0} ` +
        (page.cropBox ? `/CropBox [${page.cropBox.join(" ")}] ` : "") +
        `/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> /Contents ${pageIds[i] + 1} 0 R >>`,
      stream(`${image}\n${text}`),
    );
  });
  // Object numbers start at 1.
  return serializePdf([""].concat(objects));
}

/** The same document without its cross-reference table, trailer and startxref. */
export function withoutCrossReference(pdf: Buffer): Buffer {
  const text = pdf.toString("latin1");
  return Buffer.from(text.slice(0, text.lastIndexOf("\nxref\n") + 1), "latin1");
}

/** Encrypts `input` (AES-256) so that opening it asks for the user password. */
export function encryptWithUserPassword(input: string, output: string): string {
  execFileSync("qpdf", ["--encrypt", "user", "owner", "256", "--", input, output]);
  return output;
}

/** An upright page of text, and a turned one whose crop box is offset within its media box. */
export const uprightAndTurnedPages: PageSpec[] = [
  { lines: ["The quick brown fox, jumps over"] },
  { mediaBox: [0, 0, 600, 500], cropBox: [60, 40, 560, 460], rotate: 90, lines: ["Turned page"] },
];
