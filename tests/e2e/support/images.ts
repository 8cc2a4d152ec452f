// Image files for the end-to-end tests, and what the image viewer made of the one it was given.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";
import type { Kest } from "./kest";

/** Runs ImageMagick's `convert` with `args`, writing `path` (its output). */
export function convertImage(path: string, ...args: string[]): string {
  execFileSync("convert", [...args, path]);
  return path;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type: string, data: Buffer): Buffer {
  const typed = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

/**
 * A PNG of any size without holding its pixels: `row(y)` gives each row's
 * samples (RGB, 8 bits, or with `bitDepth` 1 one grey bit a pixel). ImageMagick
 * would need gigabytes for the largest pictures the tests open.
 */
export function writePng(
  path: string,
  width: number,
  height: number,
  row: (y: number, into: Buffer) => void,
  bitDepth: 1 | 8 = 8,
): string {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = bitDepth;
  header[9] = bitDepth === 1 ? 0 : 2; // grey, or RGB
  const rowBytes = bitDepth === 1 ? Math.ceil(width / 8) : width * 3;
  const raw = Buffer.alloc(height * (rowBytes + 1));
  for (let y = 0; y < height; y++) row(y, raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1)));
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("IDAT", deflateSync(raw, { level: 1 })),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
  writeFileSync(path, png);
  return path;
}

export type ImageOutcome =
  | { shown: { width: number; height: number }; frame: { width: number; height: number } }
  | { message: string };

/**
 * Waits until the image viewer, showing `fileName`, has either shown its picture
 * or said why it cannot; throws if it does neither within `timeoutMs`.
 */
export async function imageOutcome(kest: Kest, fileName: string, timeoutMs = 30_000): Promise<ImageOutcome> {
  const probe = `
    const view = document.querySelector('.image-view');
    if (view?.querySelector('.file-name')?.textContent !== arguments[0]) return null;
    const alert = view.querySelector('[role=alert]');
    if (alert) return { message: alert.textContent };
    const frame = view.querySelector('.page-frame').getBoundingClientRect();
    // A large picture decoded off the page's thread is shown in a canvas instead of the img.
    const full = view.querySelector('.page-frame > canvas.picture-full');
    if (full && !view.querySelector('.picture-preview') && frame.width > 0) {
      return { shown: { width: full.width, height: full.height }, frame: { width: frame.width, height: frame.height } };
    }
    const img = view.querySelector('.page-frame > img');
    if (!img || !img.complete || img.naturalWidth === 0 || frame.width === 0) return null;
    return { shown: { width: img.naturalWidth, height: img.naturalHeight }, frame: { width: frame.width, height: frame.height } };`;
  const deadline = Date.now() + timeoutMs;
  let last: ImageOutcome | null = null;
  for (;;) {
    const outcome = await kest.execute<ImageOutcome | null>(probe, fileName).catch(() => null);
    // The frame takes the picture's size a render after the picture loads: at zoom 1
    // a settled view shows them equal, and a lasting difference is reported as it is.
    if (outcome && ("message" in outcome || sameSize(outcome))) return outcome;
    last = outcome ?? last;
    if (Date.now() > deadline) {
      if (last) return last;
      throw new Error(`the viewer neither showed nor refused ${fileName}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

function sameSize(outcome: ImageOutcome): boolean {
  if (!("shown" in outcome)) return false;
  return outcome.shown.width === outcome.frame.width && outcome.shown.height === outcome.frame.height;
}

/** The colour of one pixel of the shown picture, read back from the web view's own decoding. */
export function shownPixel(kest: Kest, x: number, y: number): Promise<[number, number, number, number]> {
  return kest.execute(
    `const img = document.querySelector('.image-view .page-frame > canvas.picture-full, .image-view .page-frame > img');
     const canvas = document.createElement('canvas');
     canvas.width = 1; canvas.height = 1;
     const context = canvas.getContext('2d');
     context.drawImage(img, arguments[0], arguments[1], 1, 1, 0, 0, 1, 1);
     return [...context.getImageData(0, 0, 1, 1).data];`,
    x,
    y,
  );
}
