// Recognising TIFF bytes, and refusing files whose directories a decoder could not walk safely.
import { describe, expect, it } from "vitest";
import { checkTiffStructure, isTiff } from "./tiffStructure";
import { convert } from "./testing/convert";

const twoPages = () => convert("-size", "3x2", "xc:red", "-size", "5x4", "xc:blue", "tiff:-");

/** Offset of the first directory, and where its "next directory" field lies, in a little-endian file. */
function firstDirectory(bytes: Uint8Array) {
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const at = view.getUint32(4, true);
  const count = view.getUint16(at, true);
  return { view, at, count, next: at + 2 + count * 12 };
}

describe("isTiff", () => {
  it.each([
    ["little-endian", [0x49, 0x49, 42, 0, 8, 0, 0, 0], true],
    ["big-endian", [0x4d, 0x4d, 0, 42, 0, 0, 0, 8], true],
    ["PNG", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], false],
    ["mixed byte order", [0x49, 0x49, 0, 42, 8, 0, 0, 0], false],
    ["too short", [0x49, 0x49, 42, 0], false],
    ["empty", [], false],
  ])("%s", (_, bytes, expected) => {
    expect(isTiff(new Uint8Array(bytes))).toBe(expected);
  });
});

describe("checkTiffStructure", () => {
  it("counts the pages of a sound file, in either byte order", () => {
    expect(checkTiffStructure(twoPages())).toBe(2);
    expect(checkTiffStructure(convert("-size", "2x2", "xc:red", "-endian", "MSB", "tiff:-"))).toBe(1);
  });

  const damaged: Array<[string, (bytes: Uint8Array) => Uint8Array]> = [
    ["a page chain that comes back to its first page", (bytes) => {
      const { view, at, next } = firstDirectory(bytes);
      view.setUint32(next, at, true);
      return bytes;
    }],
    ["a first directory past the end", (bytes) => {
      new DataView(bytes.buffer).setUint32(4, bytes.length + 100, true);
      return bytes;
    }],
    ["a field whose values lie past the end", (bytes) => {
      const { view, at, count } = firstDirectory(bytes);
      for (let i = 0; i < count; i++) {
        const entry = at + 2 + i * 12;
        if (view.getUint16(entry, true) === 273) {
          view.setUint32(entry + 4, 0x4000_0000, true); // a billion strip offsets
          view.setUint16(entry + 2, 4, true);
        }
      }
      return bytes;
    }],
    ["a file cut inside its first directory", (bytes) => bytes.subarray(0, firstDirectory(bytes).at + 20)],
    ["no pages at all", (bytes) => {
      new DataView(bytes.buffer).setUint32(4, 0, true);
      return bytes;
    }],
  ];
  it.each(damaged)("refuses %s", (_, damage) => {
    expect(() => checkTiffStructure(damage(twoPages()))).toThrow();
  });
});
