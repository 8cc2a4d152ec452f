// A stand-in 2-D context that records the rectangles a marks layer fills and strokes, with the paint in force for each,
// and keeps only those still on the canvas: a cleared area takes away every rectangle drawn into it.

export interface PaintedRect {
  op: "fill" | "stroke";
  rect: [number, number, number, number];
  color: string;
  alpha: number;
  lineWidth: number;
  dashed: boolean;
  /** The rectangle in device pixels, through the transform in force when it was drawn. */
  device: [number, number, number, number];
}

type Matrix = [number, number, number, number, number, number];

interface Paint {
  fillStyle: string;
  strokeStyle: string;
  globalAlpha: number;
  lineWidth: number;
  dash: number[];
  matrix: Matrix;
}

export class MarkPaintRecorder {
  painted: PaintedRect[] = [];
  transforms: number[][] = [];
  clears = 0;
  /** Every area cleared, in device pixels. */
  cleared: [number, number, number, number][] = [];
  fillStyle = "#000000";
  strokeStyle = "#000000";
  globalAlpha = 1;
  lineWidth = 1;
  private dash: number[] = [];
  private matrix: Matrix = [1, 0, 0, 1, 0, 0];
  private saved: Paint[] = [];

  constructor(readonly canvas = { width: 0, height: 0 }) {}

  setTransform(...matrix: number[]) {
    this.transforms.push(matrix);
    this.matrix = matrix as Matrix;
  }
  save() {
    const { fillStyle, strokeStyle, globalAlpha, lineWidth, dash, matrix } = this;
    this.saved.push({ fillStyle, strokeStyle, globalAlpha, lineWidth, dash, matrix });
  }
  restore() {
    const paint = this.saved.pop();
    if (paint) Object.assign(this, paint);
  }
  beginPath() {}
  rect() {}
  clip() {}
  clearRect(x: number, y: number, w: number, h: number) {
    this.clears++;
    const area = this.toDevice([x, y, w, h]);
    this.cleared.push(area);
    this.painted = this.painted.filter((painted) => !overlaps(painted.device, area));
  }
  setLineDash(dash: number[]) {
    this.dash = dash;
  }
  fillRect(x: number, y: number, w: number, h: number) {
    this.record("fill", [x, y, w, h], this.fillStyle);
  }
  strokeRect(x: number, y: number, w: number, h: number) {
    this.record("stroke", [x, y, w, h], this.strokeStyle);
  }

  private toDevice([x, y, w, h]: [number, number, number, number]): [number, number, number, number] {
    const [a, , , d, e, f] = this.matrix;
    return [x * a + e, y * d + f, w * a, h * d];
  }

  private record(op: PaintedRect["op"], rect: PaintedRect["rect"], color: string) {
    // A stroke's line reaches half its width beyond the rectangle.
    const grow = op === "stroke" ? this.lineWidth / 2 : 0;
    const device = this.toDevice([rect[0] - grow, rect[1] - grow, rect[2] + 2 * grow, rect[3] + 2 * grow]);
    this.painted.push({ op, rect, color, alpha: this.globalAlpha, lineWidth: this.lineWidth, dashed: this.dash.length > 0, device });
  }

  as2d(): CanvasRenderingContext2D {
    return this as unknown as CanvasRenderingContext2D;
  }
}

const overlaps = (a: number[], b: number[]) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

/** Gives every marks layer of the test document a recorder (other canvases keep theirs); `of` finds a layer's recorder. */
export function recordMarkPaint() {
  const recorders = new WeakMap<HTMLCanvasElement, MarkPaintRecorder>();
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, ...args: unknown[]) {
    if (!this.classList.contains("marks-layer")) return (original as (...a: unknown[]) => unknown).apply(this, args);
    let recorder = recorders.get(this);
    if (!recorder) recorders.set(this, (recorder = new MarkPaintRecorder(this)));
    return recorder.as2d();
  } as unknown as typeof original;
  return {
    of: (canvas: HTMLCanvasElement) => recorders.get(canvas),
    restore: () => void (HTMLCanvasElement.prototype.getContext = original),
  };
}
