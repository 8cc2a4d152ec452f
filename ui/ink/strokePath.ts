// The smoothed outline of a freehand stroke in page-box pixels: interior points steer quadratic curves through the midpoints between neighbours.
import type { NormPoint } from "../store/annotation";

export type PathStep =
  | { op: "move"; x: number; y: number }
  | { op: "quad"; cx: number; cy: number; x: number; y: number }
  | { op: "line"; x: number; y: number };

/**
 * The path starts exactly at the first point and ends exactly at the last with
 * a straight segment, so two points make one straight line and one point a
 * zero-length line onto itself.
 */
export function strokePath(points: readonly NormPoint[], width: number, height: number): PathStep[] {
  const count = points.length;
  if (count === 0) return [];
  const first = points[0]!;
  const steps: PathStep[] = [{ op: "move", x: first.x * width, y: first.y * height }];
  for (let i = 1; i < count - 1; i++) {
    const control = points[i]!;
    const next = points[i + 1]!;
    const cx = control.x * width;
    const cy = control.y * height;
    steps.push({ op: "quad", cx, cy, x: (cx + next.x * width) / 2, y: (cy + next.y * height) / 2 });
  }
  const last = points[count - 1]!;
  steps.push({ op: "line", x: last.x * width, y: last.y * height });
  return steps;
}

export interface PathSink {
  moveTo(x: number, y: number): void;
  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void;
  lineTo(x: number, y: number): void;
}

export function tracePath(sink: PathSink, steps: readonly PathStep[]): void {
  for (const step of steps) {
    if (step.op === "move") sink.moveTo(step.x, step.y);
    else if (step.op === "quad") sink.quadraticCurveTo(step.cx, step.cy, step.x, step.y);
    else sink.lineTo(step.x, step.y);
  }
}
