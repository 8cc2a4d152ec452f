// Turns the first page of a TIFF file into a PNG, the web view having no TIFF decoder of its own.
import * as UTIF from "utif2";
import { encodePng } from "./pngEncode";
import { checkTiffStructure, DamagedTiffError } from "./tiffStructure";

/** 100 megapixels: a 600 dpi scan of an A3 sheet fits; a picture far larger would exhaust the page's memory. */
export const maxTiffPixels = 100_000_000;
/** The decoder's raw samples before conversion, e.g. 16-bit RGBA at 50 megapixels. */
const maxRawBytes = 400_000_000;

export class ImageTooLargeError extends Error {
  override name = "ImageTooLargeError";
  constructor(
    readonly width: number,
    readonly height: number,
  ) {
    super(`the picture is ${width.toLocaleString("en")} × ${height.toLocaleString("en")} pixels, more than Kest can show`);
  }
}

// The typings leave out the options; maker notes are camera data with offsets of their own, of no use for showing the picture.
const decodeDirectories = UTIF.decode as (buffer: ArrayBuffer, options: { parseMN: boolean; debug: boolean }) => UTIF.IFD[];

const firstValue = (ifd: UTIF.IFD, tag: number) => {
  const values = ifd[`t${tag}`];
  return Array.isArray(values) && typeof values[0] === "number" ? values[0] : undefined;
};

/** The first directory that holds a full-size picture: multi-page files show their first page, never a thumbnail. */
function firstPage(ifds: UTIF.IFD[]): UTIF.IFD | undefined {
  const pictures = ifds.filter((ifd) => firstValue(ifd, 256) !== undefined && firstValue(ifd, 257) !== undefined);
  const reduced = (ifd: UTIF.IFD) => ((firstValue(ifd, 254) ?? 0) & 1) === 1;
  return pictures.find((ifd) => !reduced(ifd)) ?? pictures[0];
}

function ensureShowable(page: UTIF.IFD): void {
  const width = firstValue(page, 256)!;
  const height = firstValue(page, 257)!;
  if (!(width > 0 && height > 0)) throw new DamagedTiffError("the page has no pixels");
  const samples = firstValue(page, 277) ?? 1;
  const bits = firstValue(page, 258) ?? 1;
  const rawBytes = height * Math.ceil((width * samples * bits) / 8);
  if (width * height > maxTiffPixels || rawBytes > maxRawBytes) throw new ImageTooLargeError(width, height);
}

/** What the user is told; the decoder's own words, about directories and tags, go in `cause`. */
export class UnreadableTiffError extends Error {
  override name = "UnreadableTiffError";
  constructor(cause: unknown) {
    super("the file is damaged, or holds a kind of TIFF that Kest cannot read", { cause });
  }
}

/** A PNG of the file's first page; throws ImageTooLargeError or UnreadableTiffError. */
export async function tiffToPng(bytes: Uint8Array): Promise<Blob> {
  try {
    return await decodeFirstPage(bytes);
  } catch (error) {
    // The decoder throws bare strings and type errors of its own on files it cannot handle.
    throw error instanceof ImageTooLargeError ? error : new UnreadableTiffError(error);
  }
}

async function decodeFirstPage(bytes: Uint8Array): Promise<Blob> {
  checkTiffStructure(bytes);
  const buffer =
    bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength
      ? (bytes.buffer as ArrayBuffer)
      : bytes.slice().buffer;
  const ifds = decodeDirectories(buffer, { parseMN: false, debug: false });
  const page = firstPage(ifds);
  if (!page) throw new DamagedTiffError("the file holds no picture");
  ensureShowable(page);
  UTIF.decodeImage(buffer, page);
  if (!(page.width > 0 && page.height > 0 && page.data?.length)) throw new DamagedTiffError("the page could not be decoded");
  return encodePng(UTIF.toRGBA8(page), page.width, page.height);
}
