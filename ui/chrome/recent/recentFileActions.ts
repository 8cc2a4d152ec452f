// The recent files and document opening: every opened document goes to the
// top of the list, and a file picked from it opens as a dialog's answer would.
import { useEffect } from "preact/hooks";
import { recordRecentFile, reopenRecentFile } from "../../host";
import type { OpenDocument } from "../../app/document";

export function useRecentFileRecording(openDocument: OpenDocument | null, record = recordRecentFile): void {
  useEffect(() => {
    if (!openDocument) return;
    record(openDocument.path).catch((error: unknown) =>
      console.error("[kest] the file could not be added to the recent files", error),
    );
  }, [openDocument, record]);
}

/**
 * Grants the listed path, then opens it; when the grant fails the open still
 * runs, so the user sees why the file cannot be read.
 */
export async function openRecentFile(
  path: string,
  open: (path: string) => Promise<void>,
  reopen = reopenRecentFile,
): Promise<void> {
  try {
    await reopen(path);
  } catch (error) {
    console.error("[kest] the recent file could not be granted", error);
  }
  await open(path);
}
