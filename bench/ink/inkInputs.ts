// Inputs of the ink benchmark: stored freehand marks as the store writes them, and a large photo-like PNG.
import { randomUUID } from "node:crypto";
import type { NormPoint } from "../../ui/store/annotation";
import { strokeText } from "../../ui/store/geometryText";
import { saveStatement } from "../../ui/store/schema";
import { writePng } from "../../tests/e2e/support/images";

export { saveStatement };

/** A seeded generator, so every run draws the same ink. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

/** A hand-like wandering line of `count` points inside the page. */
export function wanderingStroke(next: () => number, count: number): NormPoint[] {
  let x = 0.1 + next() * 0.8;
  let y = 0.1 + next() * 0.8;
  let heading = next() * Math.PI * 2;
  const points: NormPoint[] = [];
  for (let i = 0; i < count; i++) {
    heading += (next() - 0.5) * 0.6;
    x = Math.min(0.98, Math.max(0.02, x + Math.cos(heading) * 0.004));
    y = Math.min(0.98, Math.max(0.02, y + Math.sin(heading) * 0.004));
    points.push({ x, y });
  }
  return points;
}

export interface InkMark {
  points: NormPoint[];
  width: number;
  color: string;
  opacity: number;
}

const colours = ["#E8A547", "#8B9A4F", "#C97B7B", "#7B9AA8"];

export function inkMarks(count: number, pointsEach: number): InkMark[] {
  const next = random(count);
  return Array.from({ length: count }, (_, i) => ({
    points: wanderingStroke(next, pointsEach),
    width: 0.0028,
    color: colours[i % colours.length]!,
    opacity: 0.92,
  }));
}

/** The values of `saveStatement` for each mark, on page 1 of `filePath`, one millisecond apart. */
export function storedRows(filePath: string, marks: InkMark[]): unknown[][] {
  const start = Date.parse("2025-01-01T00:00:00.000Z");
  return marks.map((mark, i) => {
    const at = new Date(start + i).toISOString();
    const stroke = strokeText({ points: mark.points, width: mark.width });
    return [randomUUID(), filePath, 1, "draw", mark.color, "", null, null, null, stroke, mark.opacity, at, at];
  });
}

/** A photo-like RGB picture: smooth gradients with a little grain, so it compresses as photos do. */
export function writePhotoPng(path: string, width: number, height: number): string {
  const next = random(7);
  return writePng(path, width, height, (y, row) => {
    for (let x = 0; x < width; x++) {
      const grain = (next() * 24) | 0;
      row[x * 3] = ((x * 255) / width + grain) & 255;
      row[x * 3 + 1] = ((y * 255) / height + grain) & 255;
      row[x * 3 + 2] = (((x + y) * 128) / (width + height) + grain) & 255;
    }
  });
}
