// Both exports through the real writer, the scripted save dialog and the real file
// service, checked on disk: qpdf's verdict, poppler's rendering, the Markdown lines.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { Kest, type Profile } from "./support/kest";
import { boxOf, cardCount, clickText, openThroughDialog, wordBox } from "./support/page";
import { near, renderPage, type Raster, type Rgb } from "./support/raster";

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

function storedGeometry(profile: Profile): { highlight: Rect; region: Rect } {
  const db = new Database(join(profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
  try {
    const rows = db.prepare("SELECT type, rects, region FROM annotations").all() as Array<Record<string, string>>;
    const highlight = rows.find((r) => r.type === "highlight")!;
    const region = rows.find((r) => r.type === "region")!;
    return { highlight: (JSON.parse(highlight.rects!) as Rect[])[0]!, region: JSON.parse(region.region!) as Rect };
  } finally {
    db.close();
  }
}

/** How many pixels of a page-normalised box, drawn at one pixel per point, are close to `colour`. */
function shareOf(raster: Raster, box: Rect, colour: Rgb): number {
  const [x0, y0] = [Math.ceil(box.x * raster.width) + 1, Math.ceil(box.y * raster.height) + 1];
  const [x1, y1] = [Math.floor((box.x + box.width) * raster.width) - 1, Math.floor((box.y + box.height) * raster.height) - 1];
  let hits = 0;
  let all = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++, all++) if (near(raster.pixel(x, y), colour, 10)) hits++;
  }
  return hits / all;
}

/** The pixels that a 2 pt outline centred on the box's edges covers wholly, one per edge, and the centre. */
function outlineSamples(raster: Raster, box: Rect) {
  const [w, h] = [raster.width, raster.height];
  const [left, right] = [box.x * w, (box.x + box.width) * w];
  const [top, bottom] = [box.y * h, (box.y + box.height) * h];
  const [midX, midY] = [(left + right) / 2, (top + bottom) / 2];
  return {
    edges: [
      raster.pixel(Math.floor(left), midY),
      raster.pixel(Math.floor(right), midY),
      raster.pixel(midX, Math.floor(top)),
      raster.pixel(midX, Math.floor(bottom)),
    ],
    centre: raster.pixel(midX, midY),
  };
}

const amberAtHalf: Rgb = [244, 210, 163]; // #E8A547 at opacity 0.5 over white
const olive: Rgb = [139, 154, 79]; // #8B9A4F
const white: Rgb = [255, 255, 255];

describe("exports", () => {
  let kest: Kest;
  let paper: string;
  let out: string;
  let original: Buffer;
  beforeAll(async () => {
    kest = await Kest.launch();
    paper = writeTextPdf(join(kest.profile.root, "paper.pdf"), ["The quick brown fox, jumps over", "Second page"]);
    original = readFileSync(paper);
    out = join(kest.profile.root, "exports");
    mkdirSync(out);
  });
  afterAll(async () => {
    await kest?.quit();
  });

  const saveRequests = async () => (await kest.dialogRequests()).filter((r) => r.kind === "save");

  it("paints a highlight and a region into a new PDF that qpdf accepts and poppler shows where they were drawn", async () => {
    await openThroughDialog(kest, paper);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    const fox = await wordBox(kest, "fox");
    await kest.pointer(
      ["move", fox.left + 3, fox.top + fox.height / 2],
      ["down"],
      ["move", fox.left + 6, fox.top + fox.height / 2],
      ["up"],
    );
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    await kest.click('.segmented button[title^="Drag"]');
    await kest.click('.swatch[title="Olive"]');
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(
      ["move", page.left + page.width * 0.2, page.top + page.height * 0.4],
      ["down"],
      ["move", page.left + page.width * 0.4, page.top + page.height * 0.5],
      ["move", page.left + page.width * 0.6, page.top + page.height * 0.6],
      ["up"],
    );
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");

    const file = join(out, "marked.pdf");
    await kest.queueDialogAnswers(file);
    await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
    await waitForFile(file);
    expect((await saveRequests()).at(-1)).toMatchObject({
      proposedName: "paper-annotated.pdf",
      filters: [{ name: "PDF", extensions: ["pdf"] }],
      answer: file,
    });
    execFileSync("qpdf", ["--check", file]);

    const { highlight, region } = storedGeometry(kest.profile);
    const before = renderPage(paper, 1);
    const after = renderPage(file, 1);
    expect(shareOf(before, highlight, amberAtHalf)).toBe(0);
    expect(shareOf(after, highlight, amberAtHalf)).toBeGreaterThan(0.4);
    const outline = outlineSamples(after, region);
    expect(outline.edges.every((p) => near(p, olive))).toBe(true);
    expect(outline.centre).toEqual(white);
    // The second page carries no mark and shows nothing new.
    expect(renderPage(file, 2).pixel(300, 400)).toEqual(white);
    expect(readFileSync(paper).equals(original)).toBe(true);
  });

  it("writes the notes as Markdown, grouped by page, notes unchanged, UTF-8 with line feeds", async () => {
    await kest.click(".note-card .placeholder");
    await kest.waitFor("document.activeElement?.matches('.note-edit textarea')");
    kest.typeText("Check **this**");
    kest.keys("ctrl+Return");
    await kest.waitFor("!document.querySelector('.note-edit')");

    const file = join(out, "notes.md");
    await kest.queueDialogAnswers(file);
    await clickText(kest, ".toolbar .btn-ghost", "Export Notes");
    await waitForFile(file);
    expect((await saveRequests()).at(-1)).toMatchObject({
      proposedName: "paper-notes.md",
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    const bytes = readFileSync(file);
    const text = bytes.toString("utf8");
    expect(bytes[0]).toBe("#".charCodeAt(0));
    expect(text).not.toContain("\r");
    const lines = text.split("\n");
    expect(lines[2]).toMatch(new RegExp(`^\\*Exported .*${new Date().getFullYear()}.*\\*$`));
    lines[2] = "*Exported …*";
    expect(lines).toEqual([
      "# paper.pdf",
      "",
      "*Exported …*",
      "",
      "## Page 1",
      "",
      "**Highlight**",
      "",
      "> fox,",
      "",
      "Check **this**",
      "",
      "---",
      "",
      "**Region**",
      "",
      "---",
      "",
    ]);
  });

  it.each(["Export PDF", "Export Notes"])("writes nothing when the save dialog of %s is cancelled", async (label) => {
    const asked = (await saveRequests()).length;
    const files = readdirSync(out);
    await kest.queueDialogAnswers(null);
    await clickText(kest, ".toolbar .btn-ghost", label);
    for (let i = 0; i < 100 && (await saveRequests()).length === asked; i++) await sleep(50);
    expect((await saveRequests()).at(-1)).toMatchObject({ answer: null });
    await sleep(300);
    expect(readdirSync(out)).toEqual(files);
  });

  it("replaces the open file itself when chosen, leaving the document on screen and its marks stored", async () => {
    await kest.queueDialogAnswers(paper);
    await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
    for (let i = 0; i < 200 && readFileSync(paper).equals(original); i++) await sleep(50);
    execFileSync("qpdf", ["--check", paper]);
    const { region } = storedGeometry(kest.profile);
    expect(outlineSamples(renderPage(paper, 1), region).edges.every((p) => near(p, olive))).toBe(true);
    expect(await cardCount(kest)).toBe(2);
    expect(await kest.execute("return document.querySelectorAll('.page-frame').length")).toBe(2);
  });

  it("refuses an encrypted PDF with a notice and never opens the save dialog", async () => {
    const plain = writeTextPdf(join(kest.profile.root, "plain.pdf"), ["Restricted by an owner password"]);
    const locked = join(kest.profile.root, "locked.pdf");
    execFileSync("qpdf", ["--encrypt", "", "owner", "256", "--", plain, locked]);
    await openThroughDialog(kest, locked);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(
      ["move", page.left + 100, page.top + 300],
      ["down"],
      ["move", page.left + 200, page.top + 350],
      ["move", page.left + 300, page.top + 400],
      ["up"],
    );
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");

    const asked = (await saveRequests()).length;
    await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
    await kest.waitFor("document.querySelector('.notice')");
    expect(await kest.execute("return document.querySelector('.notice').textContent")).toMatch(
      /annotated PDF could not be exported.*encrypted/,
    );
    await sleep(300);
    expect((await saveRequests()).length).toBe(asked);
  });
});

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitForFile(path: string): Promise<void> {
  for (let i = 0; i < 300; i++) {
    if (existsSync(path)) return;
    await sleep(50);
  }
  throw new Error(`${path} was not written`);
}
