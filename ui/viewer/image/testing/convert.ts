// Test pictures made by ImageMagick, and reading pixels back through it: an encoder and decoder independent of ours.
import { execFileSync } from "node:child_process";

/** The bytes `convert` writes for `args` (its last argument names the output format, e.g. "tiff:-"). */
export function convert(...args: string[]): Uint8Array<ArrayBuffer> {
  const out = execFileSync("convert", args, { maxBuffer: 256 * 1024 * 1024 });
  return new Uint8Array(out.buffer.slice(out.byteOffset, out.byteOffset + out.byteLength)) as Uint8Array<ArrayBuffer>;
}

/** Width, height and the colour of a few pixels of a picture, as ImageMagick reads them ("srgba(255,0,0,1)"). */
export function describePicture(bytes: Uint8Array, pixels: Array<[number, number]> = [[0, 0]]): string {
  const format = ["%w×%h", ...pixels.map(([x, y]) => `%[pixel:p{${x},${y}}]`)].join(" ");
  return execFileSync("convert", ["-", "-format", format, "info:"], { input: bytes, encoding: "utf8" });
}
