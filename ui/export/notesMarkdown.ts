// The text of the notes file: every mark of the document, grouped by page, with
// its kind, the text it quotes and its note. Nothing is escaped: notes written
// in Markdown take effect when the file is rendered.
import type { Annotation } from "../store";

export type NotesMark = Pick<Annotation, "page" | "type" | "selectedText" | "note">;

function kindLabel(type: string): string {
  if (type === "highlight") return "Highlight";
  if (type === "draw") return "Draw";
  return "Region";
}

function markLines(mark: NotesMark): string[] {
  const lines = [`**${kindLabel(mark.type)}**`, ""];
  if (mark.selectedText) lines.push(`> ${mark.selectedText.replaceAll("\n", " ")}`, "");
  if (mark.note) lines.push(mark.note, "");
  lines.push("---", "");
  return lines;
}

/** Marks by page, pages in ascending numeric order, each page's marks in list order. */
function byPage(marks: NotesMark[]): [number, NotesMark[]][] {
  const pages = new Map<number, NotesMark[]>();
  for (const mark of marks) {
    const list = pages.get(mark.page);
    if (list) list.push(mark);
    else pages.set(mark.page, [mark]);
  }
  return [...pages].sort(([a], [b]) => a - b);
}

/** `exportedAt` is the local date and time as the reader's locale writes it. */
export function notesMarkdown(marks: NotesMark[], displayName: string, exportedAt: string): string {
  const lines = [`# ${displayName}`, "", `*Exported ${exportedAt}*`, ""];
  for (const [page, pageMarks] of byPage(marks)) {
    lines.push(`## Page ${page}`, "");
    for (const mark of pageMarks) lines.push(...markLines(mark));
  }
  return lines.join("\n");
}
