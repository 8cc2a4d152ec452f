// The workspace controller of a run, wired to the host, the database and the exports.
import { exportAnnotatedPdf, exportNotesMarkdown } from "../export";
import { openDialog, readFile } from "../host";
import { createDocumentArrival, type DocumentArrival } from "../identity";
import { annotationStore } from "../store";
import { preparePdfEngine } from "../viewer/engine/pdfEngine";
import { startPngPreview } from "../viewer/image/preview/pngPreviews";
import { detectFileType } from "./document";
import { WorkspaceController } from "./workspace";

export function createDefaultWorkspace(arrival: DocumentArrival = createDocumentArrival()): WorkspaceController {
  return new WorkspaceController({
    host: { openDialog, readFile: readFileAndPrepare },
    arrival,
    store: annotationStore,
    exports: {
      exportAnnotatedPdf: async (data, annotations, name) =>
        exportAnnotatedPdf(data, annotations, name, await arrival.replacedAnnotations()),
      exportNotesMarkdown,
    },
  });
}

/**
 * While a file's bytes arrive, what showing it takes starts too: for a PDF the engine's code (loaded
 * only when a PDF is opened) is fetched and parsed and its worker started; for a PNG the host decodes a screen-sized preview.
 */
function readFileAndPrepare(path: string): Promise<Uint8Array> {
  const type = detectFileType(path);
  if (type === "pdf") void preparePdfEngine().catch(() => {}); // the opening itself reports a failure
  if (type === "image") startPngPreview(path);
  return readFile(path);
}
