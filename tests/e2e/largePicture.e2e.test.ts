// A picture of many screens' worth of pixels in the real app: the host's screen-sized preview is
// painted first over a frame of the full size, then gives way to the full picture decoded off the
// page's thread; a picture too damaged for the preview is still shown as the web view reads it.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { imageOutcome, shownPixel, writePng } from "./support/images";
import { openThroughDialog } from "./support/page";

// Larger than four screens of the test display (1600 × 1000): the viewer asks for a preview.
const width = 4000;
const height = 2000;
const red = [220, 30, 30];
const blue = [30, 30, 220];

/** Left half red, right half blue. */
function halves(path: string): string {
  return writePng(path, width, height, (_, row) => {
    for (let x = 0; x < width; x++) row.set(x < width / 2 ? red : blue, x * 3);
  });
}

/** Records the first preview canvas that appears: its size, the frame's, and two of its pixels. */
const watchForPreview = `
  window.__preview = null;
  const observer = new MutationObserver(() => {
    const canvas = document.querySelector('.image-view .page-frame > .picture-preview');
    if (!canvas || window.__preview) return;
    const context = canvas.getContext('2d');
    const pixel = (x) => [...context.getImageData(x, canvas.height >> 1, 1, 1).data].slice(0, 3);
    const frame = canvas.parentElement.getBoundingClientRect();
    window.__preview = { width: canvas.width, height: canvas.height, frame: [frame.width, frame.height],
                         left: pixel(10), right: pixel(canvas.width - 10) };
    observer.disconnect();
  });
  observer.observe(document.body, { childList: true, subtree: true });`;

describe("a large picture", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("shows a screen-sized preview over the full-size frame first, then the full picture", async () => {
    const path = halves(join(kest.profile.root, "halves.png"));
    await kest.execute(watchForPreview);
    await openThroughDialog(kest, path);
    expect(await imageOutcome(kest, "halves.png", 60_000)).toEqual({ shown: { width, height }, frame: { width, height } });

    // Divided by 3 to fit 1600 × 1000 (the display), each block of 3 × 3 averaged.
    const preview = await kest.execute<Record<string, unknown> | null>("return window.__preview");
    expect(preview).toEqual({ width: 1334, height: 667, frame: [width, height], left: red, right: blue });
    // The preview gives way to the full picture once it has been decoded.
    await kest.waitFor("!document.querySelector('.picture-preview')", 60_000);
    expect((await shownPixel(kest, width - 5, 5)).slice(0, 3)).toEqual(blue);
  });

  it("shows a file whose rows are damaged as the web view reads it, without a preview", async () => {
    const path = halves(join(kest.profile.root, "damaged.png"));
    const bytes = readFileSync(path);
    bytes[bytes.length - 40] ^= 0xff; // inside the compressed rows: the CRC no longer matches
    writeFileSync(path, bytes);
    await kest.execute(watchForPreview);
    await openThroughDialog(kest, path);
    const outcome = await imageOutcome(kest, "damaged.png", 60_000);
    expect("shown" in outcome || "message" in outcome).toBe(true);
    expect(await kest.execute("return window.__preview")).toBeNull();
  });
});
