// Recognising TIFF bytes.
import { describe, expect, it } from "vitest";
import { isTiff } from "./tiffStructure";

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
