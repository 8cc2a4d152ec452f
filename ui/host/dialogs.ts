// Native open, save and message dialogs. Every path they return may then be
// read or written through the file calls for the rest of the run.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[]; // without dots: "pdf", "png"
}

export interface OpenDialogOptions {
  title?: string;
  filters: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath: string; // the proposed file name
  filters: DialogFilter[];
}

/** The chosen path, or null when the user cancelled. */
export function openDialog(options: OpenDialogOptions): Promise<string | null> {
  return invoke("dialog", "open", { ...options });
}

/** A choice the save dialog offers beside the file name, as a native combo of options. */
export interface DialogChoice {
  id: string;
  label: string;
  options: { id: string; label: string }[];
  selected: string; // the option chosen until the user picks another
}

/** The chosen path and, by choice id, the option chosen in each choice. */
export interface SavedFile {
  path: string;
  choices: Record<string, string>;
}

/** The chosen path with the options chosen, or null when the user cancelled. */
export function saveDialogWithChoices(options: SaveDialogOptions & { choices: DialogChoice[] }): Promise<SavedFile | null> {
  return invoke("dialog", "save", { ...options });
}

/** The chosen path, or null when the user cancelled. */
export function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  return invoke("dialog", "save", { ...options });
}

export function messageDialog(title: string, message: string): Promise<void> {
  return invoke("dialog", "message", { title, message });
}
