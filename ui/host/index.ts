// The typed client of the host services: the rest of the interface uses only this.
export { invoke } from "./bridge";
export { openDialog, saveDialog, messageDialog } from "./dialogs";
export type { DialogFilter, OpenDialogOptions, SaveDialogOptions } from "./dialogs";
export { readFile, writeFile } from "./files";
export { filesHandedOverEvent, takeHandedOverFiles } from "./launch";
export { annotatePdf } from "./pdf";
export { listRecentFiles, recordRecentFile, removeRecentFile, reopenRecentFile } from "./recent";
export type { RecentFile } from "./recent";
export { sql } from "./sql";
export type { SqlValue, SqlRow, ExecuteResult } from "./sql";
export { leaveFullscreen, startDragging, toggleFullscreen, toggleMaximize } from "./window";
