// A stand-in 2-D context that records the rectangles a marks layer fills and strokes, with the paint in force for each.

export interface PaintedRect {
  op: "fill" | "stroke";
  rect: [number, number, number, number];
  color: string;
  alpha: number;
  lineWidth: number;
  dashed: boolean;
}

export class MarkPaintRecorder {
  painted: PaintedRect[] = [];
  transforms: number[][] = [];
  clears = 0;
  fillStyle = "#000000";
  strokeStyle = "#000000";
  globalAlpha = 1;
  lineWidth = 1;
  private dash: number[] = [];

  constructor(readonly canvas = { width: 0, height: 0 }) {}

  setTransform(...matrix: number[]) {
    this.transforms.push(matrix);
  }
  clearRect() {
    this.clears++;
    this.painted = [];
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

  private record(op: PaintedRect["op"], rect: PaintedRect["rect"], color: string) {
    this.painted.push({ op, rect, color, alpha: this.globalAlpha, lineWidth: this.lineWidth, dashed: this.dash.length > 0 });
  }

  as2d(): CanvasRenderingContext2D {
    return this as unknown as CanvasRenderingContext2D;
  }
}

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
