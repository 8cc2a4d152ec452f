// The open document and how a path is classified as a PDF or an image.

export type DocumentType = "pdf" | "image";

export interface OpenDocument {
  name: string;
  path: string; // exactly as the open dialog returned it: marks belong to a file by this text
  data: Uint8Array;
  type: DocumentType | null;
}

/** Offered by the open dialog, in this order. */
export const documentExtensions = ["pdf", "png", "jpg", "jpeg", "tiff", "tif", "bmp", "gif", "webp"] as const;

const imageExtensions = new Set(["png", "jpg", "jpeg", "tiff", "tif", "bmp", "gif", "webp"]);

/**
 * The last path component as the user reads it, for paths written with either separator. A byte
 * of the name that is not UTF-8 reaches the page as U+FFFD and two hexadecimal digits (the host's
 * lossless form); it is shown as U+FFFD alone, as GLib's g_filename_display_name shows it.
 */
export function fileNameOf(path: string): string {
  const parts = path.split(/[/\\]/);
  return displayName(parts[parts.length - 1] ?? path);
}

const escapedByte = /\uFFFD([0-9A-F]{2})/g;

/** The name's bytes read as UTF-8, each unreadable sequence shown as U+FFFD. */
function displayName(name: string): string {
  if (!name.includes("\uFFFD")) return name;
  const encoder = new TextEncoder();
  const bytes: number[] = [];
  let last = 0;
  for (const match of name.matchAll(escapedByte)) {
    bytes.push(...encoder.encode(name.slice(last, match.index)), parseInt(match[1]!, 16));
    last = match.index + match[0].length;
  }
  bytes.push(...encoder.encode(name.slice(last)));
  return new TextDecoder().decode(new Uint8Array(bytes));
}

export function detectFileType(path: string): DocumentType | null {
  const name = fileNameOf(path);
  const extension = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
  if (extension === "pdf") return "pdf";
  return imageExtensions.has(extension) ? "image" : null;
}
