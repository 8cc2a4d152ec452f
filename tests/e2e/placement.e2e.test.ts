// Marks drawn in the real app land, in the exported PDF as poppler renders it,
// where the user drew them: on a turned page, on a cropped page, and along a
// freehand stroke; and a stroke is erased by a click on its hit box.
import Database from "better-sqlite3";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { selectTool, wavyDrag } from "./support/ink";
import { boxOf, clickText, openThroughDialog } from "./support/page";
import { pagesPdf, type PageSpec } from "./support/pdfPages";
import { near, renderPage, type Raster, type Rgb } from "./support/raster";

const amber: Rgb = [232, 165, 71]; // #E8A547, the first colour, as a region draws it

function storedMarks(kest: Kest): Array<{ id: string; type: string; stroke: string | null; opacity: number }> {
  const db = new Database(join(kest.profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
  try {
    return db.prepare("SELECT id, type, stroke, opacity FROM annotations ORDER BY createdAt").all() as never;
  } finally {
    db.close();
  }
}

/** Whether a pixel within `radius` of (x, y) is close to `colour`. */
function inkNear(raster: Raster, x: number, y: number, colour: Rgb, radius = 2): boolean {
  for (let dy = -radius; dy <= radius; dy++) {
    for (let dx = -radius; dx <= radius; dx++) if (near(raster.pixel(x + dx, y + dy), colour, 24)) return true;
  }
  return false;
}

async function exportPdf(kest: Kest, file: string): Promise<void> {
  await kest.queueDialogAnswers(file);
  await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
  for (let i = 0; i < 300 && !existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
  if (!existsSync(file)) throw new Error(`${file} was not written`);
}

describe("where marks land in the exported PDF", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  const cards = () => kest.execute<number>("return document.querySelectorAll('.note-card').length");

  /** Opens a one-page PDF and waits until its page, with `word` in its text layer, is drawn. */
  const open = async (name: string, page: PageSpec, word: string) => {
    const path = join(kest.profile.root, name);
    writeFileSync(path, pagesPdf([page]));
    await openThroughDialog(kest, path);
    await kest.waitFor(
      `[...document.querySelectorAll('.pdf-text-layer span')].some((s) => s.textContent === ${JSON.stringify(word)}) && document.querySelector('.page-frame canvas')?.width > 0`,
    );
    return path;
  };

  it.each<[string, PageSpec, [number, number]]>([
    ["turned a quarter by /Rotate 90", { rotate: 90, lines: ["Turned"] }, [792, 612]],
    ["whose crop box is smaller than its media box and offset", { mediaBox: [100, 0, 712, 792], cropBox: [150, 150, 550, 700], runs: [{ text: "Cropped", size: 24, top: 200 }] }, [400, 550]],
  ])("a region on a page %s", async (name, spec, [width, height]) => {
    await open(`${name.split(" ")[0]}.pdf`, spec, spec.lines?.[0] ?? spec.runs![0]!.text);
    const before = await cards();
    await selectTool(kest, "Drag");
    const page = await boxOf(kest, ".page-frame");
    expect([page.width / 1.25, page.height / 1.25]).toEqual([width, height]);
    // Drawn from 20 % to 60 % across and 30 % to 50 % down the page as shown.
    await kest.pointer(
      ["move", page.left + page.width * 0.2, page.top + page.height * 0.3],
      ["down"],
      ["move", page.left + page.width * 0.4, page.top + page.height * 0.4],
      ["move", page.left + page.width * 0.6, page.top + page.height * 0.5],
      ["up"],
    );
    await kest.waitFor(`document.querySelectorAll('.note-card').length === ${before + 1}`);
    const file = join(kest.profile.root, `${name.split(" ")[0]}-annotated.pdf`);
    await exportPdf(kest, file);

    // Readers show the crop box; pdftoppm draws the whole media box unless told otherwise.
    const shown = renderPage(file, 1, 72, ["-cropbox"]);
    expect([shown.width, shown.height]).toEqual([width, height]);
    const [left, right, top, bottom] = [0.2 * width, 0.6 * width, 0.3 * height, 0.5 * height];
    const [midX, midY] = [(left + right) / 2, (top + bottom) / 2];
    for (const [x, y] of [[left, midY], [right, midY], [midX, top], [midX, bottom]] as const) {
      expect(inkNear(shown, x, y, amber), `outline at ${x}, ${y}`).toBe(true);
    }
    expect(inkNear(shown, midX, midY, amber, 6)).toBe(false);
  });

  it("a freehand stroke is painted along the points it was drawn through", async () => {
    await open("ink.pdf", { lines: ["Ink"] }, "Ink");
    await selectTool(kest, "Freehand");
    await kest.click(".brush-dot:nth-child(4)");
    const page = await boxOf(kest, ".page-frame");
    const before = await cards();
    await kest.pointer(...wavyDrag(page, [0.2, 0.5], [0.8, 0.6]));
    await kest.waitFor(`document.querySelectorAll('.note-card').length === ${before + 1}`);
    const mark = storedMarks(kest).at(-1)!;
    const stroke = JSON.parse(mark.stroke!) as { points: Array<{ x: number; y: number }> };
    // The stroke's colour laid over white paper at its opacity.
    const ink = amber.map((c) => Math.round(c * mark.opacity + 255 * (1 - mark.opacity))) as Rgb;
    const file = join(kest.profile.root, "ink-annotated.pdf");
    await exportPdf(kest, file);

    const shown = renderPage(file, 1, 144);
    const plain = renderPage(join(kest.profile.root, "ink.pdf"), 1, 144);
    // The smoothed path runs through the first point, the midpoint of every two neighbours, and the last point.
    const { points } = stroke;
    const onPath = [
      points[0]!,
      ...points.slice(1).map((p, i) => ({ x: (p.x + points[i]!.x) / 2, y: (p.y + points[i]!.y) / 2 })),
      points.at(-1)!,
    ];
    const inked = (raster: Raster) => onPath.filter(({ x, y }) => inkNear(raster, x * raster.width, y * raster.height, ink, 3)).length;
    expect(onPath.length).toBeGreaterThan(3);
    expect(inked(plain)).toBe(0);
    expect(inked(shown)).toBe(onPath.length);
    // Away from the stroke the page stays white.
    expect(shown.pixel(0.5 * shown.width, 0.85 * shown.height)).toEqual([255, 255, 255]);
  });

  it("a stroke on a PDF page is erased by a click inside its hit box, found by its geometry", async () => {
    const before = await cards();
    const stroke = storedMarks(kest).at(-1)!;
    expect(stroke.type).toBe("draw");
    await selectTool(kest, "Click");
    // The middle of the stroke's bounds, where the wavy line need not pass: the whole box answers.
    const { points } = JSON.parse(stroke.stroke!) as { points: Array<{ x: number; y: number }> };
    const xs = points.map((p) => p.x);
    const ys = points.map((p) => p.y);
    const page = await boxOf(kest, ".page-frame");
    const x = page.left + page.width * (Math.min(...xs) + Math.max(...xs)) / 2;
    const y = page.top + page.height * (Math.min(...ys) + Math.max(...ys)) / 2;
    await kest.pointer(["move", x - 5, y], ["move", x, y]);
    await kest.waitFor("document.querySelector('.page-frame .marks-layer.over-mark')?.title === 'Paint mark'");
    await kest.clickAt(x, y);
    await kest.waitFor(`document.querySelectorAll('.note-card').length === ${before - 1}`);
    expect(storedMarks(kest).map((m) => m.id)).not.toContain(stroke.id);
    await kest.pointer(["move", x + 5, y], ["move", x, y]);
    expect(await kest.execute("return document.querySelector('.page-frame .marks-layer.over-mark')")).toBeNull();
  });
});
