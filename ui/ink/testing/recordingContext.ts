// A stand-in 2-D context that records every drawing call with the line state in force, for tests that count and inspect painting.

export interface RecordedCall {
  name: string;
  args: unknown[];
  /** The line state at the moment of a `stroke()`. */
  state?: { lineWidth: number; strokeStyle: string; globalAlpha: number };
}

const recordedMethods = [
  "setTransform",
  "clearRect",
  "beginPath",
  "moveTo",
  "quadraticCurveTo",
  "lineTo",
  "drawImage",
] as const;

export class RecordingContext {
  calls: RecordedCall[] = [];
  lineWidth = 1;
  strokeStyle = "#000000";
  globalAlpha = 1;
  lineCap = "butt";
  lineJoin = "miter";

  constructor() {
    for (const name of recordedMethods) {
      (this as unknown as Record<string, (...args: unknown[]) => void>)[name] = (...args) => {
        this.calls.push({ name, args });
      };
    }
  }

  stroke(): void {
    this.calls.push({
      name: "stroke",
      args: [],
      state: { lineWidth: this.lineWidth, strokeStyle: this.strokeStyle, globalAlpha: this.globalAlpha },
    });
  }

  named(name: string): RecordedCall[] {
    return this.calls.filter((call) => call.name === name);
  }

  clear(): void {
    this.calls = [];
  }

  /** Typed as the real context for code under test; only the recorded members exist. */
  as2d(): CanvasRenderingContext2D {
    return this as unknown as CanvasRenderingContext2D;
  }
}

/**
 * Gives every canvas of the test document its own recording context, so that
 * the visible canvas and any snapshot canvas can be told apart.
 */
export function recordCanvases(): { contextOf(canvas: HTMLCanvasElement): RecordingContext; restore(): void } {
  const contexts = new WeakMap<HTMLCanvasElement, RecordingContext>();
  const contextOf = (canvas: HTMLCanvasElement) => {
    let context = contexts.get(canvas);
    if (!context) {
      context = new RecordingContext();
      contexts.set(canvas, context);
    }
    return context;
  };
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement) {
    return contextOf(this).as2d();
  } as unknown as typeof original;
  return {
    contextOf,
    restore() {
      HTMLCanvasElement.prototype.getContext = original;
    },
  };
}
