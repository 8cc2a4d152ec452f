// The workspace controller of a run, wired to the host, the database and the exports.
import { exportAnnotatedPdf, exportNotesMarkdown } from "../export";
import { openDialog, readFile } from "../host";
import { createDocumentArrival, type DocumentArrival } from "../identity";
import { annotationStore } from "../store";
import { WorkspaceController } from "./workspace";

export function createDefaultWorkspace(arrival: DocumentArrival = createDocumentArrival()): WorkspaceController {
  return new WorkspaceController({
    host: { openDialog, readFile },
    arrival,
    store: annotationStore,
    exports: {
      exportAnnotatedPdf: async (data, annotations, name) =>
        exportAnnotatedPdf(data, annotations, name, await arrival.replacedAnnotations()),
      exportNotesMarkdown,
    },
  });
}
