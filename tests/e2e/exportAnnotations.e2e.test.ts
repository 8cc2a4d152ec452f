// The PDF export's choice of marks as standard annotations, made in the real
// save dialog's choice (scripted) on a real app: checked by qpdf, counted from
// qpdf's JSON, and rendered by poppler where the painted export puts the marks.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { selectTool, wavyDrag } from "./support/ink";
import { Kest } from "./support/kest";
import { boxOf, clickText, openThroughDialog, wordBox } from "./support/page";
import { annotationsOf } from "./support/pdfAnnotations";
import { pagesPdf, uprightAndTurnedPages } from "./support/pdfPages";
import { renderPage, type Raster, type Rgb } from "./support/raster";

const alike = (p: Rgb, q: Rgb, tolerance = 24) => p.every((v, i) => Math.abs(v - q[i]!) <= tolerance);

/** How many pixels of `a` differ from `blank` in some channel. */
function markedPixels(a: Raster, blank: Raster): number {
  let count = 0;
  for (let y = 0; y < a.height; y++) for (let x = 0; x < a.width; x++) if (!alike(a.pixel(x, y), blank.pixel(x, y), 0)) count++;
  return count;
}

/**
 * How many marked pixels of `a` are unlike everything `b` shows within
 * `reach` pixels: some channel outside the range of `b`'s neighbourhood (so an
 * edge pixel that a renderer covers partly is matched by the full and empty
 * pixels beside it).
 */
function unmatchedPixels(a: Raster, b: Raster, blank: Raster, reach: number, tolerance = 24): number {
  expect([a.width, a.height]).toEqual([b.width, b.height]);
  let count = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const p = a.pixel(x, y);
      if (alike(p, blank.pixel(x, y))) continue;
      const low: Rgb = [255, 255, 255];
      const high: Rgb = [0, 0, 0];
      for (let dy = -reach; dy <= reach; dy++) {
        for (let dx = -reach; dx <= reach; dx++) {
          const [bx, by] = [x + dx, y + dy];
          if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
          b.pixel(bx, by).forEach((v, i) => {
            low[i] = Math.min(low[i]!, v);
            high[i] = Math.max(high[i]!, v);
          });
        }
      }
      if (p.some((v, i) => v < low[i]! - tolerance || v > high[i]! + tolerance)) count++;
    }
  }
  return count;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitForFile(path: string): Promise<void> {
  for (let i = 0; i < 300 && !existsSync(path); i++) await sleep(50);
  if (!existsSync(path)) throw new Error(`${path} was not written`);
}

describe("export as annotations", () => {
  let kest: Kest;
  let paper: string;
  let out: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    out = join(kest.profile.root, "exports");
    mkdirSync(out);
    paper = join(kest.profile.root, "paper.pdf");
    writeFileSync(paper, pagesPdf(uprightAndTurnedPages));
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("writes every mark as a standard annotation that qpdf accepts and poppler shows where the painted marks are", async () => {
    await openThroughDialog(kest, paper);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    const fox = await wordBox(kest, "fox");
    await kest.pointer(["move", fox.left + 3, fox.top + fox.height / 2], ["down"], ["move", fox.left + 6, fox.top + fox.height / 2], ["up"]);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");

    const first = await boxOf(kest, ".page-frame");
    await selectTool(kest, "Freehand");
    // Nearly opaque: where the painted export's separate segments overlap, its
    // darker dots then stay within the tolerance of the annotation's one path.
    await kest.click('.opacity-dot[aria-label="Opacity H"]');
    await kest.pointer(...wavyDrag(first, [0.2, 0.3], [0.6, 0.35]));
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");
    await selectTool(kest, "Drag");
    await kest.pointer(["move", first.left + first.width * 0.2, first.top + first.height * 0.45], ["down"],
      ["move", first.left + first.width * 0.4, first.top + first.height * 0.5],
      ["move", first.left + first.width * 0.6, first.top + first.height * 0.6], ["up"]);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 3");

    await kest.execute("document.querySelectorAll('.page-frame')[1].scrollIntoView({ block: 'center' })");
    await sleep(400);
    const second = await kest.execute<{ left: number; top: number; width: number; height: number }>(
      "const r = document.querySelectorAll('.page-frame')[1].getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height };",
    );
    await kest.pointer(["move", second.left + second.width * 0.2, second.top + second.height * 0.2], ["down"],
      ["move", second.left + second.width * 0.4, second.top + second.height * 0.3],
      ["move", second.left + second.width * 0.7, second.top + second.height * 0.4], ["up"]);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 4");
    await selectTool(kest, "Freehand");
    await kest.pointer(...wavyDrag(second, [0.2, 0.7], [0.8, 0.75]));
    await kest.waitFor("document.querySelectorAll('.note-card').length === 5");

    // A note with the characters PDF strings must escape.
    const note = "Check (this) back\\slash";
    await kest.click(".note-card .placeholder");
    await kest.waitFor("document.activeElement?.matches('.note-edit textarea')");
    kest.typeText(note);
    kest.keys("ctrl+Return");
    await kest.waitFor("!document.querySelector('.note-edit')");

    const annotated = join(out, "annotated.pdf");
    const painted = join(out, "painted.pdf");
    await kest.queueDialogAnswers({ path: annotated, choices: { marks: "annotations" } });
    await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
    await waitForFile(annotated);
    await kest.queueDialogAnswers(painted);
    await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
    await waitForFile(painted);

    const saves = (await kest.dialogRequests()).filter((r) => r.kind === "save");
    expect(saves.at(-2)).toMatchObject({
      proposedName: "paper-annotated.pdf",
      choices: [
        {
          id: "marks",
          selected: "painted",
          options: [
            { id: "painted", label: "Marks drawn into the pages" },
            { id: "annotations", label: "Marks as annotations" },
          ],
        },
      ],
      chosen: { marks: "annotations" },
    });
    expect(saves.at(-1)).toMatchObject({ answer: painted, chosen: { marks: "painted" } });
    execFileSync("qpdf", ["--check", annotated]);

    const db = new Database(join(kest.profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
    const rows = db.prepare("SELECT id, page, type, note FROM annotations ORDER BY page, createdAt").all() as Array<Record<string, string | number>>;
    db.close();
    const subtype = { highlight: "/Highlight", draw: "/Ink", region: "/Square" } as Record<string, string>;
    const found = annotationsOf(annotated);
    expect(found).toHaveLength(5);
    expect(found.map((a) => [a.page, a.subtype, a.nm, a.contents ?? ""]).sort()).toEqual(
      rows.map((r) => [r.page, subtype[r.type as string], r.id, r.note]).sort(),
    );
    expect(found.some((a) => a.contents === note)).toBe(true);
    expect(annotationsOf(painted)).toHaveLength(0);

    if (process.env.KEST_KEEP_EXPORTS) execFileSync("cp", [annotated, painted, process.env.KEST_KEEP_EXPORTS]);
    for (const page of [1, 2]) {
      const blank = renderPage(paper, page);
      const withMarks = renderPage(painted, page);
      const shown = renderPage(annotated, page);
      const marked = markedPixels(withMarks, blank);
      expect(marked).toBeGreaterThan(500);
      // Poppler draws the annotations where the painted marks lie, to within two
      // pixels (a square's border lies a point inside the painted outline)...
      expect(unmatchedPixels(shown, withMarks, blank, 2)).toBeLessThan(marked / 25);
      expect(unmatchedPixels(withMarks, shown, blank, 2)).toBeLessThan(marked / 25);
      // ...and the page's own content is untouched: without annotations it is the original page.
      expect(markedPixels(renderPage(annotated, page, 72, ["-hide-annotations"]), blank)).toBe(0);
    }
  });
});
