// The notes of a document as a Markdown file that the user names; written as
// UTF-8 without a byte-order mark, lines ended by a line feed alone.
import { saveDialog, writeFile } from "../host";
import type { Annotation } from "../store";
import { notesMarkdown } from "./notesMarkdown";
import { notesFileName } from "./proposedNames";

export async function exportNotesMarkdown(annotations: Annotation[], name: string): Promise<void> {
  // The time of the export is when the text is built, before the dialog waits on the user.
  const text = notesMarkdown(annotations, name, new Date().toLocaleString());
  const path = await saveDialog({
    defaultPath: notesFileName(name),
    filters: [{ name: "Markdown", extensions: ["md"] }],
  });
  if (!path) return;
  await writeFile(path, new TextEncoder().encode(text));
}
