// After the web process that draws the interface died, the host reloads the entry page with a
// marker in its address; the restarted interface reopens the document that was open (its marks
// are in the database), offers back the note being typed, and says what happened.
import { useEffect, useState } from "preact/hooks";
import { offerKeptDraft } from "../../notes/draft/noteDraft";
import type { WorkspaceController } from "../workspace";

/** The host's markers (host/platform/gtk/web_process_recovery.h). */
export const restartedMarker = "#view-restarted";
/** The view died again soon after a restart: the document is not reopened a second time. */
export const restartedEmptyMarker = "#view-restarted-empty";

export const openDocumentKey = "kest.openDocument";

export const restartedNotice = "The view stopped unexpectedly and was restarted.";
export const restartedEmptyNotice =
  "The view stopped again and was restarted without reopening the document.";

export type Restart = "reopen" | "empty" | null;

type RestartStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

function defaultStorage(): RestartStorage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** Reads the host's marker and takes it out of the address, so a later reload is an ordinary one. */
export function takeRestartMarker(where: Pick<Location, "hash" | "pathname" | "search"> = location): Restart {
  const restart = where.hash === restartedMarker ? "reopen" : where.hash === restartedEmptyMarker ? "empty" : null;
  if (restart) history.replaceState(null, "", where.pathname + where.search);
  return restart;
}

/** Keeps the path of the open document in web storage, where the restarted interface finds it. */
export function rememberOpenDocument(workspace: WorkspaceController, storage = defaultStorage()): () => void {
  let remembered: string | null | undefined;
  const note = () => {
    const path = workspace.getState().openDocument?.path ?? null;
    if (path === remembered) return;
    remembered = path;
    try {
      if (path === null) storage?.removeItem(openDocumentKey);
      else storage?.setItem(openDocumentKey, path);
    } catch (error) {
      console.warn("[kest] could not keep the open document for a restart:", error);
    }
  };
  note();
  return workspace.subscribe(note);
}

export async function recoverAfterRestart(
  restart: Restart,
  workspace: WorkspaceController,
  storage = defaultStorage(),
): Promise<void> {
  if (!restart) return;
  const path = restart === "reopen" ? storage?.getItem(openDocumentKey) : null;
  console.warn("[kest] the view was restarted after its web process stopped");
  workspace.showNotice(restart === "reopen" ? restartedNotice : restartedEmptyNotice);
  if (path) await workspace.openGrantedFile(path);
}

/** Called once by App: finds out whether this is a restarted view before the panes first draw. */
export function useViewRestartRecovery(workspace: WorkspaceController): void {
  const [restart] = useState(() => {
    const found = takeRestartMarker();
    if (found) offerKeptDraft();
    return found;
  });
  useEffect(() => {
    // The document that was open is remembered only once the restarted one is back (or not).
    let forget = () => {};
    let stopped = false;
    void recoverAfterRestart(restart, workspace).finally(() => {
      if (!stopped) forget = rememberOpenDocument(workspace);
    });
    return () => {
      stopped = true;
      forget();
    };
  }, [workspace, restart]);
}
