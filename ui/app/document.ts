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

/** The last path component, for paths written with either separator. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? path;
}

export function detectFileType(path: string): DocumentType | null {
  const name = fileNameOf(path);
  const extension = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
  if (extension === "pdf") return "pdf";
  return imageExtensions.has(extension) ? "image" : null;
}
