// The recent files, kept by the host in the database: a path enters only once
// it was granted, and picking one from the list grants it again.
import { invoke } from "./bridge";

export interface RecentFile {
  path: string;
  name: string;
  /** The folder, the home folder written "~". */
  folder: string;
  /** Whether a file is still at the path. */
  found: boolean;
  marks: number;
}

/** The last ten files opened, newest first. */
export function listRecentFiles(): Promise<RecentFile[]> {
  return invoke<RecentFile[]>("recent", "list");
}

export async function recordRecentFile(path: string): Promise<void> {
  await invoke("recent", "record", { path });
}

/** Grants a listed path, as picking it in the open dialog would. */
export async function reopenRecentFile(path: string): Promise<void> {
  await invoke("recent", "open", { path });
}

export async function removeRecentFile(path: string): Promise<void> {
  await invoke("recent", "remove", { path });
}
