// Folds the rectangles of a text selection into one rectangle per line.
import type { NormRect } from "../../store/annotation";

function sameLine(last: NormRect, next: NormRect): boolean {
  const centreGap = Math.abs(last.y + last.height / 2 - (next.y + next.height / 2));
  return centreGap < 0.5 * Math.min(last.height, next.height);
}

function boundingBox(line: NormRect[]): NormRect {
  const left = Math.min(...line.map((r) => r.x));
  const top = Math.min(...line.map((r) => r.y));
  const right = Math.max(...line.map((r) => r.x + r.width));
  const bottom = Math.max(...line.map((r) => r.y + r.height));
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/**
 * Rectangles sorted top to bottom (then left to right) join a line while their
 * vertical centre lies within half the smaller height of the rectangle added to
 * that line last; each line becomes its bounding box.
 */
export function mergeLineRects(rects: NormRect[]): NormRect[] {
  if (rects.length <= 1) return rects;
  const sorted = [...rects].sort((a, b) => a.y - b.y || a.x - b.x);
  const lines: NormRect[][] = [[sorted[0]]];
  for (const rect of sorted.slice(1)) {
    const line = lines[lines.length - 1];
    if (sameLine(line[line.length - 1], rect)) line.push(rect);
    else lines.push([rect]);
  }
  return lines.map(boundingBox);
}
