// Exports of the open document: an annotated copy of the PDF, and its notes as Markdown.
export { exportAnnotatedPdf } from "./exportAnnotatedPdf";
export { exportNotesMarkdown } from "./exportNotesMarkdown";
