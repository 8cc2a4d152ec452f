// Ink on a page in the real web view: per pointer move while drawing over 30, 300 and 1,000 stored
// strokes, Kest's paint layer beside a full repaint of every stroke. (Opening a large picture: bench/picture.)
import { join } from "node:path";
import { writeTextPdf } from "../../tests/e2e/fixtures/pdf";
import { selectTool, wavyDrag } from "../../tests/e2e/support/ink";
import { Kest } from "../../tests/e2e/support/kest";
import { boxOf, openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { inkMarks, saveStatement, storedRows, type InkMark } from "./inkInputs";
import {
  fullRepaintTimes,
  insertRows,
  layerScriptTimes,
  notePointerId,
  removeFullRepaintCanvas,
} from "./pageScripts";

const small = process.env.KEST_BENCH_SMALL === "1";
const strokeCounts = small ? [30] : [30, 300, 1000];
const pointsEach = 200;
const moves = small ? 60 : 200;
const movesPerBlock = 10;
const fullRepaintSamples = small ? 8 : 20;

interface Point {
  x: number;
  y: number;
}

/** A real press on the paint layer at the first point, `send` for the rest, and a real release. */
async function heldDrag<T>(kest: Kest, path: Point[], send: (rest: Point[]) => Promise<T>): Promise<T> {
  await kest.execute(notePointerId);
  await kest.pointer(["move", path[0]!.x, path[0]!.y], ["down"]);
  await kest.waitFor("document.querySelector('.paint-canvas.interactive')?.hasPointerCapture(window.__pointerId)");
  const result = await send(path.slice(1));
  await kest.pointer(["up"]);
  return result;
}

/** Evenly spread moves along a drag of `length` points. */
const spread = (samples: number, length: number) =>
  Array.from({ length: samples }, (_, i) => Math.round(((i + 1) * (length - 1)) / samples));

async function fullRepaint(kest: Kest, marks: InkMark[], live: Point[]) {
  const times: number[] = [];
  const movesToPaint = spread(fullRepaintSamples, live.length);
  // A few moves per call, so that no call outlasts the driver's script timeout at 1,000 strokes.
  for (let i = 0; i < movesToPaint.length; i += 4) {
    const batch = movesToPaint.slice(i, i + 4);
    times.push(...(await kest.execute<number[]>(fullRepaintTimes, i === 0 ? marks : null, live, batch)));
  }
  await kest.execute(removeFullRepaintCanvas);
  return times;
}

async function drawingOver(kest: Kest, count: number): Promise<void> {
  const pdf = writeTextPdf(join(kest.profile.root, `ink-${count}.pdf`), [`A page holding ${count} strokes`]);
  // The first opening prepares the database; the second lists the marks inserted meanwhile.
  await openThroughDialog(kest, pdf);
  await kest.waitFor("document.querySelector('.page-frame .paint-canvas')");
  const marks = inkMarks(count, pointsEach);
  const inserted = await kest.session.executeAsync<{ error?: string }>(insertRows, saveStatement, storedRows(pdf, marks));
  if (inserted.error) throw new Error(inserted.error);
  await openThroughDialog(kest, pdf);
  // The notes list draws only the cards near its view; the count names them all.
  await kest.waitFor(`document.querySelector('.notes-count').textContent === '${count}'`, 60_000);
  await selectTool(kest, "Freehand");
  await kest.waitFor("document.querySelector('.paint-canvas.interactive')");

  const page = await boxOf(kest, ".page-frame");
  const visible = { ...page, height: Math.min(page.height, 800 - page.top) };
  const path = wavyDrag(visible, [0.1, 0.3], [0.9, 0.7], moves).flatMap((step) =>
    step[0] === "move" ? [{ x: step[1], y: step[2] }] : [],
  );
  const layer = await heldDrag(kest, path, (rest) => kest.execute<number[]>(layerScriptTimes, rest, movesPerBlock));
  await kest.waitFor(`document.querySelector('.notes-count').textContent === '${count + 1}'`);

  const live = path.map(({ x, y }) => ({ x: (x - page.left) / page.width, y: (y - page.top) / page.height }));
  const full = await fullRepaint(kest, marks, live);

  const work = `${count} strokes × ${pointsEach} points`;
  report("script time per move: Kest's paint layer", median(layer), "ms", `${work}, ${moves} moves in blocks of ${movesPerBlock}`);
  report("script time per move: full repaint", median(full), "ms", `${work}, ${full.length} moves`);
}

const kest = await Kest.launch();
try {
  for (const count of strokeCounts) await drawingOver(kest, count);
} finally {
  await kest.quit();
}
