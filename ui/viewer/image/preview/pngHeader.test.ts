import { describe, expect, it } from "vitest";
import { readPngHeader } from "./pngHeader";

/** Signature, IHDR length and type, then width, height, depth, colour type, compression, filter, interlace. */
function header(width: number, height: number, interlace = 0): Uint8Array {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  const view = new DataView(bytes.buffer);
  view.setUint32(16, width);
  view.setUint32(20, height);
  bytes.set([8, 6, 0, 0, interlace], 24);
  return bytes;
}

describe("readPngHeader", () => {
  it.each([
    ["a 40-megapixel picture", header(7746, 5164), { width: 7746, height: 5164, interlaced: false }],
    ["sides past 2^31", header(0x80000001, 1), { width: 0x80000001, height: 1, interlaced: false }],
    ["an interlaced file", header(10, 20, 1), { width: 10, height: 20, interlaced: true }],
    ["a header seen through a view into a larger buffer", new Uint8Array([7, ...header(3, 4)]).subarray(1), { width: 3, height: 4, interlaced: false }],
  ])("reads %s", (_, bytes, expected) => {
    expect(readPngHeader(bytes)).toEqual(expected);
  });

  it.each([
    ["a JPEG", new Uint8Array([0xff, 0xd8, 0xff, ...new Array(40).fill(0)])],
    ["a file cut inside the header", header(10, 10).subarray(0, 30)],
    ["a first chunk other than IHDR", (() => { const b = header(10, 10); b[12] = 0x69; return b; })()],
    ["a zero width", header(0, 10)],
  ])("refuses %s", (_, bytes) => {
    expect(readPngHeader(bytes)).toBeNull();
  });
});
