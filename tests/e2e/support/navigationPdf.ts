// PDFs with an outline, named destinations and link annotations, written as a few lines of PDF syntax.

export type LinkSpec = { line: number } & ({ toPage: number; top?: number } | { url: string });

export interface NavigationPageSpec {
  /** Lines of Helvetica 24 pt text, 40 pt apart, from 100 pt below the page's top. */
  lines: string[];
  /** A link over one of the page's lines. */
  links?: LinkSpec[];
}

export interface OutlineSpec {
  title: string;
  /** A page and, optionally, a top edge in points from the page's bottom; or a named destination. */
  toPage?: number;
  top?: number;
  named?: string;
  items?: OutlineSpec[];
}

const height = 792;
const baseline = (line: number) => height - 100 - line * 40;
const pdfString = (text: string) => `(${text.replace(/[\\()]/g, (c) => `\\${c}`)})`;

/** Letter pages with text and links, an outline tree, and named destinations (name → page). */
export function navigationPdf(pages: NavigationPageSpec[], outline: OutlineSpec[], named: Record<string, number> = {}): Buffer {
  const objects: string[] = [];
  const add = (body = "") => objects.push(body);
  const ref = (id: number) => `${id} 0 R`;
  // 1 catalog, 2 page tree, 3 font; then pages, contents, links and outline items as they come.
  add();
  add();
  add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const pageIds = pages.map(() => {
    add();
    return objects.length;
  });
  const destination = (page: number, top?: number) =>
    top === undefined ? `[${ref(pageIds[page - 1]!)} /Fit]` : `[${ref(pageIds[page - 1]!)} /XYZ 0 ${top} 0]`;

  pages.forEach((page, index) => {
    const text = page.lines.map((line, n) => `BT /F1 24 Tf 72 ${baseline(n)} Td ${pdfString(line)} Tj ET`).join("\n");
    add(`<< /Length ${text.length} >>\nstream\n${text}\nendstream`);
    const contents = objects.length;
    const annots = (page.links ?? []).map((link) => {
      const rect = `[66 ${baseline(link.line) - 8} 520 ${baseline(link.line) + 24}]`;
      const action =
        "url" in link ? `/A << /S /URI /URI ${pdfString(link.url)} >>` : `/Dest ${destination(link.toPage, link.top)}`;
      add(`<< /Type /Annot /Subtype /Link /Rect ${rect} /Border [0 0 0] ${action} >>`);
      return ref(objects.length);
    });
    objects[pageIds[index]! - 1] =
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 ${height}] /Resources << /Font << /F1 3 0 R >> >> ` +
      `/Contents ${ref(contents)} /Annots [${annots.join(" ")}] >>`;
  });

  // Outline items need their parent, siblings and children: reserve every id first.
  const itemIds = new Map<OutlineSpec, number>();
  const reserve = (items: OutlineSpec[]) =>
    items.forEach((item) => {
      add();
      itemIds.set(item, objects.length);
      reserve(item.items ?? []);
    });
  reserve(outline);
  add();
  const outlinesId = objects.length;
  const write = (items: OutlineSpec[], parent: number) =>
    items.forEach((item, index) => {
      const children = item.items ?? [];
      const links = [
        `/Parent ${ref(parent)}`,
        index > 0 ? `/Prev ${ref(itemIds.get(items[index - 1]!)!)}` : "",
        index < items.length - 1 ? `/Next ${ref(itemIds.get(items[index + 1]!)!)}` : "",
        children.length ? `/First ${ref(itemIds.get(children[0]!)!)} /Last ${ref(itemIds.get(children.at(-1)!)!)} /Count -${children.length}` : "",
      ];
      const dest = item.named ? `/Dest ${pdfString(item.named)}` : `/Dest ${destination(item.toPage!, item.top)}`;
      objects[itemIds.get(item)! - 1] = `<< /Title ${pdfString(item.title)} ${dest} ${links.join(" ")} >>`;
      write(children, itemIds.get(item)!);
    });
  write(outline, outlinesId);
  objects[outlinesId - 1] = outline.length
    ? `<< /Type /Outlines /First ${ref(itemIds.get(outline[0]!)!)} /Last ${ref(itemIds.get(outline.at(-1)!)!)} /Count ${outline.length} >>`
    : "<< /Type /Outlines /Count 0 >>";

  const dests = Object.entries(named)
    .map(([name, page]) => `/${name} ${destination(page)}`)
    .join(" ");
  objects[0] = `<< /Type /Catalog /Pages 2 0 R /Outlines ${ref(outlinesId)} /Dests << ${dests} >> >>`;
  objects[1] = `<< /Type /Pages /Kids [${pageIds.map(ref).join(" ")}] /Count ${pages.length} >>`;

  let body = "%PDF-1.4\n";
  const offsets = objects.map((object, i) => {
    const offset = body.length;
    body += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}
