// Images of every kind a user may pick, good and bad, opened in the real app: each is shown or
// refused with a message, and the app goes on to open the next file.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { convertImage, imageOutcome, shownPixel, writePng, type ImageOutcome } from "./support/images";
import { openThroughDialog } from "./support/page";

type Expectation = { shown: [number, number] } | "message" | "shown or message";

interface Case {
  name: string;
  file: string;
  make: (path: string) => void;
  expect: Expectation;
  /** A pixel of the shown picture and its colour, where the case is about which picture is shown. */
  pixel?: [number, number, [number, number, number]];
}

const cases: Case[] = [
  { name: "a PNG", file: "plain.png", make: (p) => convertImage(p, "-size", "120x80", "xc:green"), expect: { shown: [120, 80] } },
  { name: "a JPEG", file: "photo.jpeg", make: (p) => convertImage(p, "-size", "90x60", "plasma:"), expect: { shown: [90, 60] } },
  { name: "a BMP", file: "old.bmp", make: (p) => convertImage(p, "-size", "33x21", "xc:navy"), expect: { shown: [33, 21] } },
  { name: "a WebP", file: "shot.webp", make: (p) => convertImage(p, "-size", "64x40", "xc:orange"), expect: { shown: [64, 40] } },
  {
    name: "a TIFF, compressed with LZW",
    file: "scan.tif",
    make: (p) => convertImage(p, "-size", "200x150", "xc:red", "-compress", "LZW"),
    expect: { shown: [200, 150] },
    pixel: [10, 10, [255, 0, 0]],
  },
  {
    name: "a multi-page TIFF, by its first page",
    file: "pages.tiff",
    make: (p) => convertImage(p, "-size", "160x120", "xc:red", "-size", "300x400", "xc:blue", "-compress", "Zip"),
    expect: { shown: [160, 120] },
    pixel: [80, 60, [255, 0, 0]],
  },
  // TIFFs of print and scanning workflows, decoded by libtiff in the host.
  {
    name: "a CMYK TIFF",
    file: "print.tif",
    make: (p) => convertImage(p, "-size", "120x80", "xc:red", "-colorspace", "CMYK", "-depth", "8"),
    expect: { shown: [120, 80] },
    pixel: [60, 40, [255, 0, 0]],
  },
  {
    name: "a JPEG-compressed TIFF",
    file: "jpeg.tif",
    make: (p) => convertImage(p, "-size", "120x80", "xc:blue", "-compress", "JPEG"),
    expect: { shown: [120, 80] },
    pixel: [60, 40, [0, 0, 255]],
  },
  {
    name: "a Group 4 fax TIFF",
    file: "fax.tif",
    make: (p) => convertImage(p, "-size", "120x80", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 59,79", "-monochrome", "-compress", "Group4"),
    expect: { shown: [120, 80] },
    pixel: [20, 40, [0, 0, 0]],
  },
  {
    name: "a 16-bit TIFF",
    file: "deep.tif",
    make: (p) => convertImage(p, "-size", "120x80", "xc:lime", "-depth", "16"),
    expect: { shown: [120, 80] },
    pixel: [60, 40, [0, 255, 0]],
  },
  // Stored 120 × 80 with red on the left, blue on the right, and a tag saying how to turn it.
  {
    name: "a TIFF whose Orientation says to turn it a quarter clockwise",
    file: "turn-right.tif",
    make: (p) => convertImage(p, "-size", "60x80", "xc:red", "-size", "60x80", "xc:blue", "+append", "-orient", "RightTop"),
    expect: { shown: [80, 120] },
    pixel: [40, 10, [255, 0, 0]],
  },
  {
    name: "a TIFF whose Orientation says to turn it a quarter anticlockwise",
    file: "turn-left.tif",
    make: (p) => convertImage(p, "-size", "60x80", "xc:red", "-size", "60x80", "xc:blue", "+append", "-orient", "LeftBottom"),
    expect: { shown: [80, 120] },
    pixel: [40, 10, [0, 0, 255]],
  },
  {
    name: "an animated GIF",
    file: "spinner.gif",
    make: (p) => convertImage(p, "-delay", "10", "-size", "50x30", "xc:red", "xc:blue", "xc:green", "-loop", "0"),
    expect: { shown: [50, 30] },
  },
  {
    name: "a file named .jpg holding PNG bytes",
    file: "misnamed.jpg",
    make: (p) => writeFileSync(p, execFileSync("convert", ["-size", "70x50", "xc:purple", "png:-"])),
    expect: { shown: [70, 50] },
  },
  { name: "a zero-byte image", file: "empty.png", make: (p) => writeFileSync(p, ""), expect: "message" },
  {
    name: "a truncated PNG",
    file: "truncated.png",
    make: (p) => {
      const whole = execFileSync("convert", ["-size", "400x300", "plasma:", "png:-"]);
      writeFileSync(p, whole.subarray(0, whole.length >> 1));
    },
    // The web view shows the rows it could decode, as browsers do.
    expect: { shown: [400, 300] },
  },
  {
    name: "a truncated TIFF",
    file: "truncated.tif",
    make: (p) => {
      convertImage(p, "-size", "400x300", "plasma:", "-compress", "LZW");
      writeFileSync(p, readFileSync(p).subarray(0, 300));
    },
    expect: "message",
  },
  {
    name: "a 20,000 × 20,000 PNG",
    file: "huge.png",
    make: (p) => writePng(p, 20_000, 20_000, (y, row) => row.fill(y % 2 ? 0xaa : 0x55), 1),
    expect: "shown or message",
  },
];

function check(outcome: ImageOutcome, expected: Expectation): void {
  if (expected === "message") expect(outcome).toMatchObject({ message: expect.stringMatching(/^Cannot display this image: /) });
  else if (expected !== "shown or message") {
    const [width, height] = expected.shown;
    expect(outcome).toEqual({ shown: { width, height }, frame: { width, height } });
  } else if ("message" in outcome) expect(outcome.message).toMatch(/^Cannot display this image: /);
}

describe("images in the real web view", () => {
  let kest: Kest;
  let next: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    next = convertImage(join(kest.profile.root, "next.png"), "-size", "40x30", "xc:yellow");
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it.each(cases)("$name: shown or refused, and the next file opens", async (image) => {
    const path = join(kest.profile.root, image.file);
    image.make(path);
    await openThroughDialog(kest, path);
    const outcome = await imageOutcome(kest, image.file, 60_000);
    check(outcome, image.expect);
    if (image.pixel) {
      const [x, y, colour] = image.pixel;
      expect((await shownPixel(kest, x, y)).slice(0, 3)).toEqual(colour);
    }

    await openThroughDialog(kest, next);
    expect(await imageOutcome(kest, "next.png")).toEqual({ shown: { width: 40, height: 30 }, frame: { width: 40, height: 30 } });
  });
});
