// The export benchmark's inputs: a long text-only PDF written out by hand, and
// marks of all three kinds spread evenly over some of its pages.

const encoder = new TextEncoder();

function pageText(page: number): string {
  const lines = ["BT", "/F1 11 Tf", "14 TL", "72 740 Td"];
  lines.push(`(Page ${page}) Tj T*`);
  for (let line = 0; line < 40; line++) {
    lines.push(`(Line ${line + 1} of page ${page}: the quick brown fox jumps over the lazy dog.) Tj T*`);
  }
  lines.push("ET");
  return lines.join("\n");
}

/** A PDF 1.7 file of `pageCount` US Letter pages of plain text, with a correct cross-reference table. */
export function longDocument(pageCount: number): Uint8Array {
  const bodies: string[] = [];
  const add = (body: string) => bodies.push(body);
  add("<< /Type /Catalog /Pages 2 0 R >>");
  const firstPage = 4;
  const kids = Array.from({ length: pageCount }, (_, i) => `${firstPage + 2 * i} 0 R`).join(" ");
  add(`<< /Type /Pages /Count ${pageCount} /Kids [${kids}] /MediaBox [0 0 612 792] >>`);
  add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (let i = 0; i < pageCount; i++) {
    add(`<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents ${firstPage + 2 * i + 1} 0 R >>`);
    const text = pageText(i + 1);
    add(`<< /Length ${encoder.encode(text).length} >>\nstream\n${text}\nendstream`);
  }

  let out = "%PDF-1.7\n";
  const offsets: number[] = [];
  bodies.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${bodies.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${bodies.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return encoder.encode(out); // ASCII only: string offsets are byte offsets
}

export interface BenchMark {
  id: string;
  note: string;
  createdAt: string;
  updatedAt: string;
  page: number;
  type: "highlight" | "draw" | "region";
  color: string;
  opacity: number;
  rects?: { x: number; y: number; width: number; height: number }[];
  stroke?: { points: { x: number; y: number }[]; width: number };
  region?: { x: number; y: number; width: number; height: number };
}

const colors = ["#E8A547", "#1E6FD9", "#3A7D44", "#C2410C", "#7C3AED", "#0F766E"];

// What only the annotations carry: an id, a note, the times.
function identity(index: number) {
  const time = new Date(Date.UTC(2024, 2, 5, 7, 8, 9) + index * 1000).toISOString();
  return {
    id: `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`,
    note: index % 2 ? `Note ${index}: see (page) notes \\ résumé` : "",
    createdAt: time,
    updatedAt: time,
  };
}

function mark(index: number, page: number): BenchMark {
  return { ...identity(index), ...shape(index, page) };
}

function shape(index: number, page: number): Omit<BenchMark, keyof ReturnType<typeof identity>> {
  const color = colors[index % colors.length]!;
  const top = 0.05 + ((index * 0.037) % 0.85);
  switch (index % 3) {
    case 0: // a highlight over three lines of text
      return {
        page,
        type: "highlight",
        color,
        opacity: 0.5,
        rects: [0, 1, 2].map((line) => ({ x: 0.12, y: top + line * 0.018, width: 0.7, height: 0.016 })),
      };
    case 1: // a freehand stroke of 40 points
      return {
        page,
        type: "draw",
        color,
        opacity: 0.92,
        stroke: {
          width: 0.004,
          points: Array.from({ length: 40 }, (_, p) => ({ x: 0.1 + p * 0.02, y: top + 0.02 * Math.sin(p / 3) })),
        },
      };
    default:
      return { page, type: "region", color, opacity: 1, region: { x: 0.2, y: top, width: 0.3, height: 0.08 } };
  }
}

/** `count` marks, an equal share on each of `markedPages` pages spread over the document. */
export function spreadMarks(count: number, markedPages: number, pageCount: number): BenchMark[] {
  const step = Math.floor(pageCount / markedPages);
  return Array.from({ length: count }, (_, i) => mark(i, 1 + (i % markedPages) * step)).sort(
    (a, b) => a.page - b.page,
  );
}
