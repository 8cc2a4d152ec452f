// Freehand input and what the paint layer shows: a wavy drag across a box, and the ink under a point.
import type { Kest } from "./kest";
import type { Box } from "./page";

type Step = ["move", number, number] | ["down"] | ["up"];

/** How far a wavy drag strays from its line, as a fraction of the box's height. */
const waveHeight = 0.02;

/** A press, `moves` moves along a gentle wave between two points given as fractions of `box`, and a release. */
export function wavyDrag(box: Box, from: [number, number], to: [number, number], moves = 12): Step[] {
  const at = (t: number): Step => {
    const x = from[0] + (to[0] - from[0]) * t;
    const y = from[1] + (to[1] - from[1]) * t + waveHeight * Math.sin(t * Math.PI * 2);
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

/**
 * The greatest ink alpha within a wavy drag's reach of a point on the line it follows. The web view
 * delivers pointer moves at most once a frame, so on a busy machine a stroke joins fewer of the
 * drag's points and may cut across its wave: ink is looked for within the wave's height.
 */
export async function inkAlphaAlong(kest: Kest, x: number, y: number, index = 0): Promise<number> {
  const height = await kest.execute<number>("return document.querySelectorAll('.paint-canvas')[arguments[0]].getBoundingClientRect().height", index);
  return inkAlphaNear(kest, x, y, index, Math.ceil(waveHeight * height) + 2);
}

export const selectTool = (kest: Kest, title: "Freehand" | "Drag" | "Click" | "Mark words") =>
  kest.click(`.segmented button[title^="${title}"]`);
