// PNG writing: checksums by the book, and files that an independent decoder reads back pixel for pixel.
import { describe, expect, it } from "vitest";
import { crc32, encodePng } from "./pngEncode";
import { describePicture } from "./testing/convert";

const ascii = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

describe("crc32", () => {
  it.each([
    ["", 0],
    ["123456789", 0xcbf43926],
    ["IEND", 0xae426082],
  ])("of %j is %i", (text, crc) => {
    expect(crc32(ascii(text))).toBe(crc);
  });

  it("continues over pieces as over the whole", () => {
    expect(crc32(ascii("6789"), crc32(ascii("12345")))).toBe(0xcbf43926);
  });
});

describe("encodePng", () => {
  it("keeps every pixel's colour and alpha", async () => {
    // 3 × 2: red, green, blue / half-transparent white, transparent black, opaque black
    const rgba = new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128, 0, 0, 0, 0, 0, 0, 0, 255]);
    const png = await encodePng(rgba, 3, 2);
    expect(png.type).toBe("image/png");
    const read = describePicture(new Uint8Array(await png.arrayBuffer()), [[0, 0], [1, 0], [2, 0], [0, 1], [2, 1]]);
    expect(read).toBe("3×2 srgba(255,0,0,1) srgba(0,255,0,1) srgba(0,0,255,1) srgba(255,255,255,0.501961) srgba(0,0,0,1)");
  });

  it("writes pictures taller than one band of rows", async () => {
    const width = 1500;
    const height = 800; // 1500 × 4 + 1 bytes a row: about 700 rows to a band
    const rgba = new Uint8Array(width * height * 4);
    for (let i = 0; i < width * height; i++) rgba.set([i % 251, (i >> 8) % 256, 7, 255], i * 4);
    const png = await encodePng(rgba, width, height);
    const at = (x: number, y: number) => {
      const i = y * width + x;
      return `srgba(${i % 251},${(i >> 8) % 256},7,1)`;
    };
    expect(describePicture(new Uint8Array(await png.arrayBuffer()), [[5, 0], [1499, 799]])).toBe(
      `1500×800 ${at(5, 0)} ${at(1499, 799)}`,
    );
  });

  it.each([
    [0, 1, 0],
    [2, 2, 15],
  ])("refuses a %i × %i picture in %i bytes", async (width, height, length) => {
    await expect(encodePng(new Uint8Array(length), width, height)).rejects.toThrow();
  });
});
