// A PNG's size and interlacing, read from its header chunk without decoding anything.

export interface PngHeader {
  width: number;
  height: number;
  interlaced: boolean;
}

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const headerChunk = [0x49, 0x48, 0x44, 0x52]; // "IHDR"

/** Null for anything that does not start as a PNG must: the signature, then the header chunk. */
export function readPngHeader(bytes: Uint8Array): PngHeader | null {
  if (bytes.length < 33) return null;
  if (!signature.every((byte, i) => bytes[i] === byte)) return null;
  if (!headerChunk.every((byte, i) => bytes[12 + i] === byte)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  if (width === 0 || height === 0) return null;
  return { width, height, interlaced: bytes[28] !== 0 };
}
