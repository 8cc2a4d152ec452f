// The annotated copy of a PDF: the host paints the marks into its pages, then
// the user names the file. The dialog opens only once the copy is complete, so
// a document the writer refuses never asks for a file name.
import { annotatePdf, saveDialog, writeFile } from "../host";
import type { Annotation } from "../store";
import { annotatedPdfName } from "./proposedNames";

export async function exportAnnotatedPdf(data: Uint8Array, annotations: Annotation[], name: string): Promise<void> {
  const annotated = await annotatePdf(data, annotations);
  const path = await saveDialog({
    defaultPath: annotatedPdfName(name),
    filters: [{ name: "PDF", extensions: ["pdf"] }],
  });
  if (!path) return;
  await writeFile(path, annotated);
}
