// A PDF page as any reader would show it: rendered by poppler's pdftoppm, read back pixel by pixel.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export type Rgb = [number, number, number];

export interface Raster {
  width: number;
  height: number;
  pixel(x: number, y: number): Rgb;
}

/**
 * Renders one page (1-based) at `dpi`; at 72 dpi one pixel is one PDF point.
 * `options` are further pdftoppm options, e.g. "-hide-annotations".
 */
export function renderPage(pdf: string, page: number, dpi = 72, options: string[] = []): Raster {
  const root = join(mkdtempSync(join(tmpdir(), "kest-raster-")), "page");
  const args = ["-r", String(dpi), "-f", String(page), "-l", String(page), "-singlefile", ...options, pdf, root];
  const done = spawnSync("pdftoppm", args, {
    encoding: "utf8",
  });
  if (done.status !== 0) throw new Error(`pdftoppm failed: ${done.stderr}`);
  return parsePpm(readFileSync(`${root}.ppm`));
}

// Binary PPM: "P6", width, height, maximum value, each followed by white space, then RGB bytes.
function parsePpm(bytes: Buffer): Raster {
  const fields: number[] = [];
  let at = 2;
  while (fields.length < 3) {
    while (/\s/.test(String.fromCharCode(bytes[at]!))) at++;
    let end = at;
    while (!/\s/.test(String.fromCharCode(bytes[end]!))) end++;
    fields.push(Number(bytes.subarray(at, end).toString("latin1")));
    at = end;
  }
  const [width, height] = fields as [number, number, number];
  const data = bytes.subarray(at + 1);
  return {
    width,
    height,
    pixel(x, y) {
      const i = (Math.round(y) * width + Math.round(x)) * 3;
      return [data[i]!, data[i + 1]!, data[i + 2]!];
    },
  };
}

/** Whether two colours differ by at most `tolerance` in every channel. */
export function near(a: Rgb, b: Rgb, tolerance = 8): boolean {
  return a.every((v, i) => Math.abs(v - b[i]!) <= tolerance);
}
