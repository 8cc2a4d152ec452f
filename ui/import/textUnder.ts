// The page text that lies under a text markup's rectangles, for the mark's quoted text.
import type { NormRect } from "../store/annotation";

/** One text item of the page, placed as a rectangle in page-normalised coordinates. */
export interface PlacedText {
  text: string;
  box: NormRect;
}

function overlap(a0: number, a1: number, b0: number, b1: number): number {
  return Math.max(0, Math.min(a1, b1) - Math.max(a0, b0));
}

/**
 * The characters of the items whose middle line lies inside a rectangle, cut
 * where the rectangle cuts them (characters taken as equally wide), rectangles
 * in their order, joined by spaces and trimmed.
 */
export function textUnder(rects: NormRect[], items: PlacedText[]): string {
  const lines: string[] = [];
  for (const rect of rects) {
    let line = "";
    for (const { text, box } of items) {
      const middle = box.y + box.height / 2;
      if (middle < rect.y || middle > rect.y + rect.height || box.width <= 0) continue;
      if (overlap(box.x, box.x + box.width, rect.x, rect.x + rect.width) <= 0) continue;
      const from = Math.max(0, Math.round(((rect.x - box.x) / box.width) * text.length));
      const to = Math.min(text.length, Math.round(((rect.x + rect.width - box.x) / box.width) * text.length));
      line += text.slice(from, to);
    }
    lines.push(line.replace(/\s+/g, " ").trim());
  }
  return lines.filter((line) => line.length > 0).join(" ");
}
