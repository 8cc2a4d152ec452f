// TIFF files of the kinds scanners and editors write, turned into PNGs of their first page.
import { describe, expect, it } from "vitest";
import { ImageTooLargeError, tiffToPng, UnreadableTiffError } from "./tiffToPng";
import { convert, describePicture } from "./testing/convert";

async function shown(tiff: Uint8Array, pixels: Array<[number, number]> = [[0, 0]]) {
  const png = await tiffToPng(tiff);
  expect(png.type).toBe("image/png");
  return describePicture(new Uint8Array(await png.arrayBuffer()), pixels);
}

/** Sets a SHORT or LONG field of the first directory of a little-endian file. */
function setField(bytes: Uint8Array, tag: number, value: number): Uint8Array {
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const at = view.getUint32(4, true);
  for (let i = 0; i < view.getUint16(at, true); i++) {
    const entry = at + 2 + i * 12;
    if (view.getUint16(entry, true) !== tag) continue;
    if (view.getUint16(entry + 2, true) === 3) view.setUint16(entry + 8, value, true);
    else view.setUint32(entry + 8, value, true);
    return bytes;
  }
  throw new Error(`no field ${tag}`);
}

describe("tiffToPng", () => {
  it("shows the first page of a multi-page file", async () => {
    const tiff = convert("-size", "3x2", "xc:red", "-size", "5x4", "xc:blue", "tiff:-");
    expect(await shown(tiff)).toBe("3×2 srgba(255,0,0,1)");
  });

  it.each([
    ["uncompressed RGB", ["-compress", "None"]],
    ["LZW", ["-compress", "LZW"]],
    ["Deflate", ["-compress", "Zip"]],
    ["PackBits", ["-compress", "RLE"]],
    ["JPEG", ["-compress", "JPEG", "-quality", "100"]],
    ["16 bits a sample", ["-depth", "16"]],
    ["big-endian", ["-endian", "MSB"]],
  ])("decodes %s", async (_, options) => {
    const tiff = convert("-size", "4x4", "xc:red", "-size", "4x4", "xc:lime", "+append", ...options, "tiff:-");
    const read = await shown(tiff, [[0, 0], [7, 3]]);
    // JPEG moves colours a little; the others are exact.
    expect(read).toMatch(/^8×4 srgba\(25[0-5],[0-4],[0-4],1\) srgba\([0-4],25[0-5],[0-4],1\)$/);
  });

  it.each([
    ["grey", ["-size", "2x1", "xc:#646464", "-colorspace", "Gray"], "srgba(100,100,100,1)"],
    ["black and white", ["-size", "16x1", "xc:white", "-monochrome", "-compress", "Group4"], "srgba(255,255,255,1)"],
    ["palette", ["-size", "2x1", "xc:orange", "-type", "Palette"], "srgba(255,165,0,1)"],
    ["transparent", ["-size", "2x1", "xc:rgba(0,0,255,0.5)"], "srgba(0,0,255,0.498039)"],
  ])("decodes %s pictures", async (_, args, pixel) => {
    const read = await shown(convert(...args, "tiff:-"));
    expect(read.split(" ")[1]).toBe(pixel);
  });

  it("refuses a page too large to show before decoding its pixels", async () => {
    const tiff = setField(setField(convert("-size", "1x1", "xc:red", "-compress", "None", "tiff:-"), 256, 20_000), 257, 20_000);
    await expect(tiffToPng(tiff)).rejects.toThrow(ImageTooLargeError);
    await expect(tiffToPng(tiff)).rejects.toThrow("20,000 × 20,000 pixels");
  });

  it.each([
    ["a PNG", convert("-size", "1x1", "xc:red", "png:-")],
    ["a TIFF cut short", convert("-size", "64x64", "plasma:", "-compress", "LZW", "tiff:-").subarray(0, 100)],
  ])("refuses %s as unreadable", async (_, bytes) => {
    await expect(tiffToPng(bytes)).rejects.toThrow(UnreadableTiffError);
  });
});
