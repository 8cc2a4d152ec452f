// The typed client of the host services: the rest of the interface uses only this.
export { invoke } from "./bridge";
export { openDialog, saveDialog, saveDialogWithChoices, messageDialog } from "./dialogs";
export type { DialogChoice, DialogFilter, OpenDialogOptions, SaveDialogOptions, SavedFile } from "./dialogs";
export { readFile, writeFile } from "./files";
export { filesHandedOverEvent, takeHandedOverFiles } from "./launch";
export { annotatePdf } from "./pdf";
export { fingerprintFile, filesExist, type Fingerprint } from "./identity";
export { decodeTiffInHost, previewPngInHost, type PngPreview } from "./image";
export type { MarksForm } from "./pdf";
export { listRecentFiles, recordRecentFile, removeRecentFile, reopenRecentFile } from "./recent";
export type { RecentFile } from "./recent";
export { sql } from "./sql";
export { textIndex } from "./textIndex";
export type { OpenedTextIndex, TextIndexHost } from "./textIndex";
export type { SqlValue, SqlRow, ExecuteResult } from "./sql";
export { leaveFullscreen, startDragging, toggleFullscreen, toggleMaximize } from "./window";
