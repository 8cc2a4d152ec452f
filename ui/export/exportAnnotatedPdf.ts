// The annotated copy of a PDF: the host paints the marks into its pages, then
// the user names the file. The dialog opens only once the copy is complete, so
// a document the writer refuses never asks for a file name. The dialog also
// offers the marks as standard annotations instead; that copy is written from
// the same document once chosen. Either copy leaves out the document's own
// annotations that marks were made of (`replaced`), so none shows twice.
import { annotatePdf, saveDialogWithChoices, writeFile } from "../host";
import type { Annotation } from "../store";
import { chosenMarksForm, marksChoice } from "./marksChoice";
import { annotatedPdfName } from "./proposedNames";

export async function exportAnnotatedPdf(
  data: Uint8Array,
  annotations: Annotation[],
  name: string,
  replaced: readonly string[] = [],
): Promise<void> {
  const painted = await annotatePdf(data, annotations, "painted", replaced);
  const saved = await saveDialogWithChoices({
    defaultPath: annotatedPdfName(name),
    filters: [{ name: "PDF", extensions: ["pdf"] }],
    choices: [marksChoice],
  });
  if (!saved) return;
  const bytes =
    chosenMarksForm(saved.choices) === "annotations" ? await annotatePdf(data, annotations, "annotations", replaced) : painted;
  await writeFile(saved.path, bytes);
}
