// Marks of every kind leave as standard annotations and come back as the same
// marks: exported by the real app, reopened under another name, imported; and
// exported again from there, each mark is in the file once.
import { existsSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { sql, waitForNotice } from "./support/marksDatabase";
import { clickText, openThroughDialog } from "./support/page";
import { annotationsOf } from "./support/pdfAnnotations";
import { pagesPdf, uprightAndTurnedPages } from "./support/pdfPages";

interface Row {
  id: string;
  page: number;
  type: string;
  color: string;
  opacity: number;
  note: string;
  rects: string | null;
  region: string | null;
  stroke: string | null;
}

type Rect = { x: number; y: number; width: number; height: number };
type Point = { x: number; y: number };

// Each page as shown, in points: the upright page, and the turned one whose crop box is 500 × 420.
const shown: Record<number, { width: number; height: number }> = { 1: { width: 612, height: 792 }, 2: { width: 420, height: 500 } };

const marks = [
  { page: 1, type: "highlight", color: "#E8A547", opacity: 0.5, note: "two lines", selectedText: "The quick",
    rects: [{ x: 0.1, y: 0.1, width: 0.3, height: 0.03 }, { x: 0.1, y: 0.14, width: 0.2, height: 0.03 }] },
  { page: 1, type: "draw", color: "#7B9AA8", opacity: 0.92, note: "",
    stroke: { points: [{ x: 0.2, y: 0.3 }, { x: 0.3, y: 0.35 }, { x: 0.5, y: 0.32 }, { x: 0.6, y: 0.4 }], width: 0.0055 } },
  { page: 1, type: "region", color: "#C97B7B", opacity: 1, note: "Check (this) back\\slash", region: { x: 0.5, y: 0.5, width: 0.3, height: 0.2 } },
  { page: 2, type: "region", color: "#9A8BAA", opacity: 1, note: "turned", region: { x: 0.1, y: 0.2, width: 0.4, height: 0.3 } },
  { page: 2, type: "highlight", color: "#FFEB3B", opacity: 0.7, note: "é ünïcode", selectedText: "Turned",
    rects: [{ x: 0.2, y: 0.6, width: 0.5, height: 0.05 }] },
  { page: 2, type: "draw", color: "#8B9A4F", opacity: 0.25, note: "line",
    stroke: { points: [{ x: 0.1, y: 0.8 }, { x: 0.5, y: 0.85 }, { x: 0.9, y: 0.8 }], width: 0.0028 } },
];

/** The mark's geometry as points of its page, in one flat list; a stroke's width last. */
function pointsOf(row: Row): number[] {
  const { width, height } = shown[row.page]!;
  const rect = (r: Rect) => [r.x * width, r.y * height, (r.x + r.width) * width, (r.y + r.height) * height];
  if (row.rects) return (JSON.parse(row.rects) as Rect[]).flatMap(rect);
  if (row.region) return rect(JSON.parse(row.region) as Rect);
  const stroke = JSON.parse(row.stroke!) as { points: Point[]; width: number };
  return [...stroke.points.flatMap((p) => [p.x * width, p.y * height]), stroke.width * width];
}

async function exportAs(kest: Kest, path: string, marks: "annotations" | "painted"): Promise<void> {
  await kest.queueDialogAnswers({ path, choices: { marks } });
  await clickText(kest, ".toolbar .btn-ghost", "Export PDF");
  for (let i = 0; i < 300 && !existsSync(path); i++) await new Promise((r) => setTimeout(r, 50));
  if (!existsSync(path)) throw new Error(`${path} was not written`);
}

let kest: Kest;
let paper: string;
beforeAll(async () => {
  kest = await Kest.launch();
  paper = join(kest.profile.root, "paper.pdf");
  writeFileSync(paper, pagesPdf(uprightAndTurnedPages));
});
afterAll(async () => {
  await kest?.quit();
});

it("brings back marks of every kind, on upright and turned pages, as the same marks, written once when exported again", async () => {
  await openThroughDialog(kest, paper);
  await kest.waitFor("document.querySelector('.pdf-text-layer span')");
  for (const [i, mark] of marks.entries()) {
    const at = `2025-02-0${i + 1}T00:00:00.000Z`;
    await sql(
      kest,
      "execute",
      "INSERT INTO annotations (id, filePath, page, type, color, note, rects, selectedText, region, stroke, opacity, createdAt, updatedAt) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $12)",
      [crypto.randomUUID(), paper, mark.page, mark.type, mark.color, mark.note, mark.rects ? JSON.stringify(mark.rects) : null,
        mark.selectedText ?? null, mark.region ? JSON.stringify(mark.region) : null, mark.stroke ? JSON.stringify(mark.stroke) : null,
        mark.opacity, at],
    );
  }
  await openThroughDialog(kest, paper);
  await kest.waitFor(`document.querySelectorAll('.note-card').length === ${marks.length}`);

  const exported = join(kest.profile.root, "paper-annotated.pdf");
  await exportAs(kest, exported, "annotations");
  const colleagues = join(kest.profile.root, "from a colleague.pdf");
  renameSync(exported, colleagues);

  await openThroughDialog(kest, colleagues);
  await waitForNotice(kest, `This PDF holds ${marks.length} annotations`);
  await clickText(kest, ".arrival-notice-action", `Import ${marks.length} annotations`);
  await waitForNotice(kest, `Imported ${marks.length} annotations.`);
  await kest.waitFor(`document.querySelectorAll('.note-card').length === ${marks.length}`);

  const columns = "id, page, type, color, opacity, note, rects, region, stroke";
  const before = await sql<Row[]>(kest, "select", `SELECT ${columns} FROM annotations WHERE filePath = $1 ORDER BY createdAt`, [paper]);
  const after = await sql<Row[]>(kest, "select", `SELECT ${columns} FROM annotations WHERE filePath = $1`, [colleagues]);
  expect(after).toHaveLength(before.length);
  for (const original of before) {
    const same = after.filter((row) => row.page === original.page && row.type === original.type && row.note === original.note);
    expect(same, `${original.type} on page ${original.page}`).toHaveLength(1);
    const back = same[0]!;
    expect({ color: back.color, opacity: back.opacity }).toEqual({ color: original.color, opacity: original.opacity });
    // Within half a point of where it was, and never under the original's id, which its own file keeps.
    const [was, is] = [pointsOf(original), pointsOf(back)];
    expect(is).toHaveLength(was.length);
    is.forEach((value, i) => expect(Math.abs(value - was[i]!), `${original.type} p.${original.page} #${i}`).toBeLessThanOrEqual(0.5));
    expect(back.id).not.toBe(original.id);
  }

  // Exported again from the colleague's file: the annotations the marks were
  // made of give way to the marks, which are written once, in either form.
  const again = join(kest.profile.root, "again.pdf");
  const painted = join(kest.profile.root, "again-painted.pdf");
  await exportAs(kest, again, "annotations");
  await exportAs(kest, painted, "painted");
  expect(annotationsOf(again).map((annotation) => annotation.nm).sort()).toEqual(after.map((row) => row.id).sort());
  expect(annotationsOf(painted)).toEqual([]);
});
