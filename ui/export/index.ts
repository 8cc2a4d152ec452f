// Exports of the open document: an annotated copy of the PDF, and its notes as Markdown.
import type { Annotation } from "../store";

export async function exportAnnotatedPdf(_data: Uint8Array, _annotations: Annotation[], _name: string): Promise<void> {
  throw new Error("not available yet");
}

export async function exportNotesMarkdown(_annotations: Annotation[], _name: string): Promise<void> {
  throw new Error("not available yet");
}
