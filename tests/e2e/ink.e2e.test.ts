// Freehand strokes and regions made with real pointer input on a real PDF and a real image,
// stored in the real database and painted again after a restart.
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { convertImage, imageOutcome } from "./support/images";
import { inkAlphaAlong, inkAlphaNear, selectTool, wavyDrag } from "./support/ink";
import { Kest } from "./support/kest";
import { boxOf, cardCount, openThroughDialog } from "./support/page";

const regionCount = (kest: Kest) => kest.execute<number>("return document.querySelectorAll('.image-view .ann-region').length");
const activeRegions = (kest: Kest) =>
  kest.execute<number>("return document.querySelectorAll('.image-view .ann-region.active').length");

describe("ink and regions with real pointer input", () => {
  let kest: Kest;
  let pdf: string;
  let picture: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    pdf = writeTextPdf(join(kest.profile.root, "sketch.pdf"), ["A page to draw on", "Second page"]);
    picture = convertImage(join(kest.profile.root, "board.png"), "-size", "600x400", "xc:white");
  });
  afterAll(async () => {
    await kest?.quit();
  });

  const openPdf = async () => {
    await openThroughDialog(kest, pdf);
    await kest.waitFor("document.querySelector('.pdf-text-layer span') && document.querySelector('.page-frame .paint-canvas')");
  };
  const openPicture = async () => {
    await openThroughDialog(kest, picture);
    expect(await imageOutcome(kest, "board.png")).toMatchObject({ shown: { width: 600, height: 400 } });
  };

  it("draws a stroke on a PDF page", async () => {
    await openPdf();
    await selectTool(kest, "Freehand");
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(...wavyDrag(page, [0.2, 0.5], [0.8, 0.5]));
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    expect(await inkAlphaAlong(kest, 0.5, 0.5)).toBeGreaterThan(100);
    expect(await inkAlphaNear(kest, 0.5, 0.8)).toBe(0);
  });

  it("with Highlight, a stroke's box takes the pointer from the text: it lights up, names itself, and a click selects it", async () => {
    await selectTool(kest, "Mark words");
    const page = await boxOf(kest, ".page-frame");
    const [x, y] = [page.left + 0.5 * page.width, page.top + 0.5 * page.height];
    await kest.pointer(["move", x - 40, y - 200], ["move", x, y]);
    await kest.waitFor("document.querySelector('.page-frame .marks-layer.interactive.over-mark')?.title === 'Paint mark'");
    // The layer yields the pointer to the text again once the pointer leaves the box.
    await kest.pointer(["move", x, y - 200]);
    await kest.waitFor("!document.querySelector('.page-frame .marks-layer.interactive')");
    await kest.pointer(["move", x, y]);
    await kest.clickAt(x, y);
    await kest.waitFor("document.querySelectorAll('.note-card.active').length === 1");
    // The press made no highlight.
    expect(await cardCount(kest)).toBe(1);
  });

  it("draws a stroke on an image", async () => {
    await openPicture();
    await selectTool(kest, "Freehand");
    const frame = await boxOf(kest, ".image-view .page-frame");
    await kest.pointer(...wavyDrag(frame, [0.1, 0.2], [0.9, 0.2]));
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    expect(await inkAlphaAlong(kest, 0.5, 0.2)).toBeGreaterThan(100);
  });

  it("with Region, draws a region, and a drag starting on it draws a second one without taking the old one", async () => {
    await selectTool(kest, "Drag");
    const frame = await boxOf(kest, ".image-view .page-frame");
    const at = (x: number, y: number): ["move", number, number] => ["move", frame.left + x * frame.width, frame.top + y * frame.height];
    await kest.pointer(at(0.3, 0.4), ["down"], at(0.45, 0.55), at(0.6, 0.7), ["up"]);
    await kest.waitFor("document.querySelectorAll('.image-view .ann-region').length === 1");

    // Moving over the old region gives it no emphasis, and pressing on it starts a new drag.
    await kest.pointer(at(0.4, 0.5), at(0.42, 0.52));
    expect(await activeRegions(kest)).toBe(0);
    await kest.pointer(["down"], at(0.6, 0.65), at(0.8, 0.9), ["up"]);
    await kest.waitFor("document.querySelectorAll('.image-view .ann-region').length === 2");
    expect(await activeRegions(kest)).toBe(0);
    expect(await cardCount(kest)).toBe(3);
  });

  it("with Erase, a region under the pointer is emphasised and a click removes it", async () => {
    await selectTool(kest, "Click");
    const frame = await boxOf(kest, ".image-view .page-frame");
    // Inside the second region only.
    await kest.pointer(["move", frame.left + 0.74 * frame.width, frame.top + 0.84 * frame.height]);
    await kest.pointer(["move", frame.left + 0.75 * frame.width, frame.top + 0.85 * frame.height]);
    await kest.waitFor("document.querySelectorAll('.image-view .ann-region.active').length === 1");
    await kest.pointer(["down"], ["up"]);
    await kest.waitFor("document.querySelectorAll('.image-view .ann-region').length === 1");
    expect(await cardCount(kest)).toBe(2);
  });

  it("with Draw, a stroke starting on a region is drawn over it", async () => {
    await selectTool(kest, "Freehand");
    const frame = await boxOf(kest, ".image-view .page-frame");
    await kest.pointer(...wavyDrag(frame, [0.35, 0.5], [0.9, 0.8]));
    await kest.waitFor("document.querySelectorAll('.note-card').length === 3");
    expect(await regionCount(kest)).toBe(1);
    expect(await activeRegions(kest)).toBe(0);
  });

  it("brings the strokes back after a restart, on the PDF and on the image", async () => {
    kest = await kest.restart();
    await openPdf();
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    expect(await inkAlphaAlong(kest, 0.5, 0.5)).toBeGreaterThan(100);

    await openPicture();
    await kest.waitFor("document.querySelectorAll('.note-card').length === 3");
    expect(await regionCount(kest)).toBe(1);
    expect(await inkAlphaAlong(kest, 0.5, 0.2)).toBeGreaterThan(100);
  });
});
