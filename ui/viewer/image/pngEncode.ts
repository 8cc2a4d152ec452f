// Writes RGBA pixels as a PNG file, compressed by the platform's own deflate so that large pictures encode quickly.

const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

/** CRC-32 as PNG chunks carry it; `running` continues a checksum over several pieces. */
export function crc32(bytes: Uint8Array, running = 0): number {
  let c = ~running >>> 0;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return ~c >>> 0;
}

const ascii = (text: string): Uint8Array<ArrayBuffer> => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

function uint32(value: number): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(4);
  new DataView(bytes.buffer).setUint32(0, value);
  return bytes;
}

/** A chunk as parts of a Blob, so that a large payload is never copied into a second buffer. */
function chunk(type: string, data: Uint8Array<ArrayBuffer>): BlobPart[] {
  const name = ascii(type);
  return [uint32(data.length), name, data, uint32(crc32(data, crc32(name)))];
}

/** Rows go to the compressor a band at a time, each behind filter byte 0 (none). */
const bandBytes = 4 * 1024 * 1024;

async function deflateRows(rgba: Uint8Array, width: number, height: number): Promise<Uint8Array<ArrayBuffer>> {
  const rowBytes = width * 4;
  const rowsPerBand = Math.max(1, Math.floor(bandBytes / (rowBytes + 1)));
  const compressor = new CompressionStream("deflate");
  const compressed = new Response(compressor.readable).arrayBuffer();
  const writer = compressor.writable.getWriter();
  for (let top = 0; top < height; top += rowsPerBand) {
    const rows = Math.min(rowsPerBand, height - top);
    const band = new Uint8Array(rows * (rowBytes + 1));
    for (let r = 0; r < rows; r++) {
      const start = (top + r) * rowBytes;
      band.set(rgba.subarray(start, start + rowBytes), r * (rowBytes + 1) + 1);
    }
    await writer.write(band);
  }
  await writer.close();
  return new Uint8Array(await compressed);
}

/** An 8-bit RGBA PNG of `rgba` (width × height × 4 bytes, rows top to bottom). */
export async function encodePng(rgba: Uint8Array, width: number, height: number): Promise<Blob> {
  if (!(width > 0 && height > 0) || rgba.length < width * height * 4) {
    throw new Error(`no ${width} × ${height} picture in ${rgba.length} bytes`);
  }
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits a sample, RGBA, deflate, adaptive filtering, no interlace
  const data = await deflateRows(rgba, width, height);
  return new Blob([signature, ...chunk("IHDR", header), ...chunk("IDAT", data), ...chunk("IEND", new Uint8Array(0))], {
    type: "image/png",
  });
}
