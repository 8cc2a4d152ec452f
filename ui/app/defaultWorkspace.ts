// The workspace controller of a run, wired to the host, the database and the exports.
import { exportAnnotatedPdf, exportNotesMarkdown } from "../export";
import { openDialog, readFile } from "../host";
import { createDocumentArrival, type DocumentArrival } from "../identity";
import { annotationStore } from "../store";
import { loadPdfEngine } from "../viewer/engine/pdfEngine";
import { detectFileType } from "./document";
import { WorkspaceController } from "./workspace";

export function createDefaultWorkspace(arrival: DocumentArrival = createDocumentArrival()): WorkspaceController {
  return new WorkspaceController({
    host: { openDialog, readFile: readFileFetchingEngine },
    arrival,
    store: annotationStore,
    exports: { exportAnnotatedPdf, exportNotesMarkdown },
  });
}

/** While a PDF's bytes arrive, the engine's code (loaded only when a PDF is opened) is fetched and parsed. */
function readFileFetchingEngine(path: string): Promise<Uint8Array> {
  if (detectFileType(path) === "pdf") void loadPdfEngine().catch(() => {}); // the opening itself reports a failure
  return readFile(path);
}
