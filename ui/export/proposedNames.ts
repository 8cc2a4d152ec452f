// The file names the save dialogs propose for the two exports of a document.

/** "Report.PDF" → "Report-annotated.pdf"; only one trailing ".pdf", in any case, is dropped. */
export function annotatedPdfName(displayName: string): string {
  return `${displayName.replace(/\.pdf$/i, "")}-annotated.pdf`;
}

/** "paper.pdf" → "paper-notes.md": the last extension (a final dot and at least one other character) is dropped. */
export function notesFileName(displayName: string): string {
  return `${displayName.replace(/\.[^.]+$/, "")}-notes.md`;
}
