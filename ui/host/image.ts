// Pictures the web view cannot decode itself, decoded by the host. The file goes
// to the host and a PNG of it comes back by descriptor, through `__kestBulk` as
// for file reads and writes.
//
// image.decodeTiff {input, output}: the host decodes the first page of the TIFF
// stored under the transfer key `input` (every colour model and compression
// libtiff reads, turned as its Orientation tag says), stores a PNG of it under
// `output` and answers {width, height, size}. It fails with a text meant for the
// user for a damaged, unsupported or oversized file.
//
// image.previewPng {path, maxWidth, maxHeight, minPixels, output}: the host reads
// the granted PNG file itself, row by row on its task pool, and stores under
// `output` the picture shrunk by a whole divisor to fit maxWidth × maxHeight as
// raw RGBA rows; it answers {width, height, previewWidth, previewHeight}, the
// first two of the full picture. A picture of no more than minPixels is read
// only to its header and gets no preview (0 × 0). An interlaced or damaged file fails.
import { invoke } from "./bridge";
import { bulkStore, transferKey } from "./bulk";

/** A PNG of the TIFF's first page; `tiff` itself is not changed. */
export async function decodeTiffInHost(tiff: Uint8Array): Promise<ArrayBuffer> {
  const store = bulkStore();
  const input = transferKey();
  const output = transferKey();
  store.set(input, tiff);
  try {
    await invoke("image", "decodeTiff", { input, output });
    const buffer = store.get(output);
    if (!(buffer instanceof ArrayBuffer)) throw new Error("no picture arrived");
    return buffer;
  } finally {
    store.delete(input);
    store.delete(output);
  }
}

export interface PngPreview {
  /** The full picture's size. */
  width: number;
  height: number;
  /** Straight RGBA rows of the shrunk picture. */
  pixels: ImageData;
}

/**
 * A copy of the granted PNG at `path` that fits `maxWidth` × `maxHeight` device pixels, or null
 * for a picture of no more than `minPixels`.
 */
export async function previewPngInHost(
  path: string,
  maxWidth: number,
  maxHeight: number,
  minPixels: number,
): Promise<PngPreview | null> {
  const store = bulkStore();
  const output = transferKey();
  try {
    const answer = await invoke<{ width: number; height: number; previewWidth: number; previewHeight: number }>(
      "image",
      "previewPng",
      { path, maxWidth, maxHeight, minPixels, output },
    );
    if (answer.previewWidth === 0) return null;
    const buffer = store.get(output);
    if (!(buffer instanceof ArrayBuffer)) throw new Error("no preview arrived");
    const pixels = new ImageData(new Uint8ClampedArray(buffer), answer.previewWidth, answer.previewHeight);
    return { width: answer.width, height: answer.height, pixels };
  } finally {
    store.delete(output);
  }
}
