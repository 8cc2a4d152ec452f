// The workspace controller of a run, wired to the host, the database and the exports.
import { exportAnnotatedPdf, exportNotesMarkdown } from "../export";
import { openDialog, readFile } from "../host";
import { annotationStore } from "../store";
import { WorkspaceController } from "./workspace";

export function createDefaultWorkspace(): WorkspaceController {
  return new WorkspaceController({
    host: { openDialog, readFile },
    store: annotationStore,
    exports: { exportAnnotatedPdf, exportNotesMarkdown },
  });
}
