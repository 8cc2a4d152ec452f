// Marks that follow their file: moved, copied, changed in place; and annotations
// made in other readers brought in as marks. The real binary, files and database.
import { appendFileSync, copyFileSync, existsSync, renameSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { highlightName, squareInside, writeAnnotatedPdf } from "./fixtures/annotatedPdf";
import { writeTextPdf } from "./fixtures/pdf";
import { Kest } from "./support/kest";
import { sql, waitForNotice } from "./support/marksDatabase";
import { cardCount, clickText, openThroughDialog } from "./support/page";
import { annotationsOf } from "./support/pdfAnnotations";

const noticeTexts = (kest: Kest) =>
  kest.execute<string[]>("return [...document.querySelectorAll('.arrival-notice-text')].map((e) => e.textContent)");

const marksUnder = async (kest: Kest, path: string) =>
  (await sql<Array<{ n: number }>>(kest, "select", "SELECT COUNT(*) AS n FROM annotations WHERE filePath = $1", [path]))[0]!.n;

async function seedRegions(kest: Kest, path: string, count: number): Promise<void> {
  for (let i = 0; i < count; i++) {
    const at = `2025-01-0${i + 1}T00:00:00.000Z`;
    await sql(
      kest,
      "execute",
      "INSERT INTO annotations (id, filePath, page, type, color, note, region, opacity, createdAt, updatedAt) VALUES ($1, $2, 1, 'region', '#8B9A4F', $3, $4, 1, $5, $5)",
      [`00000000-0000-4000-8000-00000000000${i + 1}`, path, `note ${i + 1}`, `{"x":0.${i + 1},"y":0.2,"width":0.1,"height":0.1}`, at],
    );
  }
}

describe("marks follow their file", () => {
  let kest: Kest;
  let original: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    original = writeTextPdf(join(kest.profile.root, "paper.pdf"), ["A paper worth marking"]);
    // The first opening prepares the database; the marks then stand for work done earlier.
    await openThroughDialog(kest, original);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    await seedRegions(kest, original, 3);
    await openThroughDialog(kest, original);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 3");
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("offers a copy the original's marks, and brings them as new marks when asked", async () => {
    const copy = join(kest.profile.root, "paper (copy).pdf");
    copyFileSync(original, copy);
    await openThroughDialog(kest, copy);
    await waitForNotice(kest, "This file is a copy");
    expect(await noticeTexts(kest)).toEqual(["This file is a copy of paper.pdf, which has marks"]);
    expect(await cardCount(kest)).toBe(0);

    await clickText(kest, ".arrival-notice-action", "Bring 3 marks");
    await kest.waitFor("document.querySelectorAll('.note-card').length === 3");
    expect(await noticeTexts(kest)).toEqual(["Brought 3 marks from paper.pdf"]);
    expect(await marksUnder(kest, original)).toBe(3);
    const ids = await sql<Array<{ id: string }>>(kest, "select", "SELECT id FROM annotations WHERE filePath = $1", [copy]);
    expect(ids.every(({ id }) => !id.startsWith("00000000-"))).toBe(true);
  });

  it("moves the marks at once when the file was moved away from its old path", async () => {
    const moved = join(kest.profile.root, "renamed.pdf");
    renameSync(original, moved);
    await openThroughDialog(kest, moved);
    await waitForNotice(kest, "Marks found");
    expect(await noticeTexts(kest)).toEqual(["Marks found from paper.pdf, moved here"]);
    expect(await cardCount(kest)).toBe(3);
    expect(await marksUnder(kest, original)).toBe(0);
    // Nothing to undo: the move is not in the history.
    expect(await kest.execute("return document.querySelector('[aria-label^=\"Undo\"]')?.disabled ?? true")).toBe(true);
  });

  it("keeps the marks of a file changed in place and says that it changed", async () => {
    const moved = join(kest.profile.root, "renamed.pdf");
    appendFileSync(moved, "% a new version\n");
    await openThroughDialog(kest, moved);
    await waitForNotice(kest, "This file has changed");
    expect(await noticeTexts(kest)).toEqual([
      "This file has changed since its marks were made; they may no longer sit on what they marked",
    ]);
    expect(await cardCount(kest)).toBe(3);
  });
});

describe("annotations from other readers", () => {
  let kest: Kest;
  let pdf: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    pdf = writeAnnotatedPdf(join(kest.profile.root, "reviewed.pdf"));
  });
  afterAll(async () => {
    await kest?.quit();
  });

  // The raster of page 1 where the square's own appearance fills it, once drawn.
  const squarePixel = () =>
    kest.execute<number[] | null>(
      `const canvas = document.querySelector('.page-frame canvas');
       if (!canvas || canvas.width === 0) return null;
       const x = Math.round(${squareInside.x} / 612 * canvas.width), y = Math.round((792 - ${squareInside.y}) / 792 * canvas.height);
       return [...canvas.getContext('2d').getImageData(x, y, 1, 1).data];`,
    );

  const notGreen = `(() => { const c = document.querySelector('.page-frame canvas');
    const d = c && c.width ? c.getContext('2d').getImageData(Math.round(${squareInside.x} / 612 * c.width), Math.round((792 - ${squareInside.y}) / 792 * c.height), 1, 1).data : null;
    return d && !(d[0] === 0 && d[1] === 153 && d[2] === 0); })()`;

  it("offers the sound annotations, imports them as marks and says what was skipped", async () => {
    await openThroughDialog(kest, pdf);
    await waitForNotice(kest, "This PDF holds");
    expect(await noticeTexts(kest)).toEqual(["This PDF holds 4 annotations from another reader"]);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    // Before the import the page draws the square's own green interior.
    const before = await squarePixel();
    expect(before?.slice(0, 4)).toEqual([0, 153, 0, 255]);

    await clickText(kest, ".arrival-notice-action", "Import 4 annotations");
    await waitForNotice(kest, "Imported");
    expect(await cardCount(kest)).toBe(4);
    expect(await noticeTexts(kest)).toEqual([
      "Imported 4 annotations. Skipped 1: Highlight on page 1: its QuadPoints are missing or malformed.",
    ]);
    const cards = await kest.execute<string[]>(
      "return [...document.querySelectorAll('.note-card')].map((card) => card.textContent.replace(/\\s+/g, ' ').trim())",
    );
    expect(cards).toHaveLength(4);
    expect(cards).toEqual(
      expect.arrayContaining([
        'Highlight· p.1×"Marked"From a colleague',
        "Draw· p.1×Click to write a note…",
        "Region· p.1×Click to write a note…",
        "Region· p.1×A sticky note",
      ]),
    );
    const rows = await sql<Array<Record<string, unknown>>>(kest, "select", "SELECT id, type, color, opacity, createdAt FROM annotations ORDER BY type");
    expect(rows).toEqual(
      expect.arrayContaining([
        { id: highlightName, type: "highlight", color: "#FFEB3B", opacity: 0.4, createdAt: "2024-01-02T03:04:05.000Z" },
        expect.objectContaining({ type: "draw", color: "#0000FF" }),
        expect.objectContaining({ type: "region", color: "#FF0000" }),
      ]),
    );
    // The page now leaves the square's own appearance to its mark, which draws only a border.
    await kest.waitFor(notGreen);
  });

  it("does not offer the same annotations again, keeps their own drawing hidden, and leaves them out of the painted copy", async () => {
    await openThroughDialog(kest, pdf);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 4");
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    await kest.waitFor(notGreen);

    // An export waits for the checks of the document: once it is written they are done, and no offer came with them.
    const painted = join(kest.profile.root, "reviewed-painted.pdf");
    await kest.queueDialogAnswers(painted);
    await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
    for (let i = 0; i < 300 && !existsSync(painted); i++) await new Promise((r) => setTimeout(r, 50));
    expect(await noticeTexts(kest)).toEqual([]);
    // The copy keeps what was not imported (the broken highlight, the link) and drops what became marks.
    expect(annotationsOf(painted).map((annotation) => annotation.subtype)).toEqual(["/Highlight", "/Link"]);
  });
});
