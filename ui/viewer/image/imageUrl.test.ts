// The MIME type an image's bytes are offered under, chosen by the file name.
import { afterEach, describe, expect, it, vi } from "vitest";
import { imageMimeType, makeImageUrl } from "./imageUrl";

describe("imageMimeType", () => {
  it.each([
    ["photo.JPG", "image/jpeg"],
    ["photo.jpeg", "image/jpeg"],
    ["scan.tif", "image/tiff"],
    ["scan.TIFF", "image/tiff"],
    ["anim.gif", "image/gif"],
    ["shot.webp", "image/webp"],
    ["old.bmp", "image/bmp"],
    ["plain.png", "image/png"],
    ["a name without any dot", "image/png"],
    ["jpg", "image/jpeg"],
    ["archive.jpg.gz", "image/png"],
    ["trailing.", "image/png"],
    ["my.photos/holiday", "image/png"],
    ["constructor", "image/png"],
  ])("%s is offered as %s", (name, type) => {
    expect(imageMimeType(name)).toBe(type);
  });
});

describe("makeImageUrl", () => {
  afterEach(() => vi.restoreAllMocks());

  it("makes an object URL for exactly the bytes, typed by the name", async () => {
    const create = vi.spyOn(URL, "createObjectURL");
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
    const url = makeImageUrl(bytes, "photo.JPG");
    expect(url).toMatch(/^blob:/);
    const blob = create.mock.calls[0]![0] as Blob;
    expect(blob.type).toBe("image/jpeg");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(bytes);
    URL.revokeObjectURL(url);
  });
});
