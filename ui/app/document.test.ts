import { describe, expect, it } from "vitest";
import { detectFileType, fileNameOf } from "./document";

describe("detectFileType", () => {
  it.each<[string, string | null]>([
    ["/home/ada/paper.pdf", "pdf"],
    ["/home/ada/PAPER.PDF", "pdf"],
    ["C:\\Users\\ada\\scan.TIF", "image"],
    ...["png", "jpg", "jpeg", "tiff", "tif", "bmp", "gif", "webp"].map((ext): [string, string] => [`/x/a.${ext}`, "image"]),
    ["/x/archive.pdf.zip", null],
    ["/x/notes.txt", null],
    ["/x/pdf", "pdf"],
    ["/x.pdf/readme", null],
    ["/x/.png", "image"],
    ["/x/trailing.", null],
    ["/x/caf\uFFFDE9.pdf", "pdf"],
  ])("%s → %s", (path, type) => {
    expect(detectFileType(path)).toBe(type);
  });
});

describe("fileNameOf", () => {
  it.each([
    ["/home/ada/paper.pdf", "paper.pdf"],
    ["C:\\Users\\ada\\scan.tif", "scan.tif"],
    ["mixed/dir\\name.png", "name.png"],
    ["plain.pdf", "plain.pdf"],
    // A Latin-1 byte in the host's lossless form is shown as one replacement character.
    ["/home/ada/caf\uFFFDE9.pdf", "caf\uFFFD.pdf"],
    // A real U+FFFD, escaped byte by byte, followed by the letters "E9".
    ["/x/\uFFFDEF\uFFFDBF\uFFFDBDE9", "\uFFFDE9"],
    ["/x/\u65E5\uFFFDE6\uFFFD96.txt", "\u65E5\uFFFD.txt"],
  ])("%s → %s", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
