// Freehand input and what the paint layer shows: a wavy drag across a box, and the ink under a point.
import type { Kest } from "./kest";
import type { Box } from "./page";

type Step = ["move", number, number] | ["down"] | ["up"];

/** A press, `moves` moves along a gentle wave between two points given as fractions of `box`, and a release. */
export function wavyDrag(box: Box, from: [number, number], to: [number, number], moves = 12): Step[] {
  const at = (t: number): Step => {
    const x = from[0] + (to[0] - from[0]) * t;
    const y = from[1] + (to[1] - from[1]) * t + 0.02 * Math.sin(t * Math.PI * 2);
    return ["move", box.left + x * box.width, box.top + y * box.height];
  };
  const steps: Step[] = [at(0), ["down"]];
  for (let i = 1; i <= moves; i++) steps.push(at(i / moves));
  steps.push(["up"]);
  return steps;
}

/**
 * The greatest ink alpha (0–255) within `radius` CSS pixels of a point of the
 * `index`-th paint canvas, the point given as fractions of that canvas.
 */
export function inkAlphaNear(kest: Kest, x: number, y: number, index = 0, radius = 3): Promise<number> {
  return kest.execute<number>(
    `const [x, y, index, radius] = arguments;
     const canvas = document.querySelectorAll('.paint-canvas')[index];
     const scale = canvas.width / canvas.getBoundingClientRect().width;
     const r = Math.max(1, Math.round(radius * scale));
     const cx = Math.round(x * canvas.width), cy = Math.round(y * canvas.height);
     const data = canvas.getContext('2d').getImageData(cx - r, cy - r, 2 * r + 1, 2 * r + 1).data;
     let most = 0;
     for (let i = 3; i < data.length; i += 4) most = Math.max(most, data[i]);
     return most;`,
    x,
    y,
    index,
    radius,
  );
}

export const selectTool = (kest: Kest, title: "Freehand" | "Drag" | "Click" | "Mark words") =>
  kest.click(`.segmented button[title^="${title}"]`);
