// Object URLs for the bytes of an image file, typed by the file name's extension.

const mimeByExtension: Readonly<Record<string, string>> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  tif: "image/tiff",
  tiff: "image/tiff",
};

/** The part after the last dot (the whole name without one), in lower case; anything unknown is offered as PNG. */
export function imageMimeType(fileName: string): string {
  const extension = fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
  return Object.hasOwn(mimeByExtension, extension) ? mimeByExtension[extension]! : "image/png";
}

/** The caller owns the URL and revokes it when it is no longer shown. */
export function makeImageUrl(bytes: Uint8Array, fileName: string): string {
  return URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: imageMimeType(fileName) }));
}
