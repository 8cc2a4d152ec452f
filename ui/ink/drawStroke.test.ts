// Painting one stroke on a recording context: the path, the line width floor and the emphasis halo.
import { describe, expect, it } from "vitest";
import { drawStroke } from "./drawStroke";
import { RecordingContext } from "./testing/recordingContext";

const three = { width: 0.01, points: [{ x: 0, y: 0 }, { x: 0.5, y: 0 }, { x: 0.5, y: 1 }] };

function draw(stroke = three, { opacity = 0.92, emphasised = false, width = 200 } = {}) {
  const context = new RecordingContext();
  drawStroke(context.as2d(), stroke, "#8B9A4F", opacity, width, 100, emphasised);
  return context;
}

describe("drawStroke", () => {
  it("draws three points as one curve to the midpoint and a line to the last point, stroked once", () => {
    const context = draw();
    expect(context.calls.map(({ name, args }) => [name, ...args])).toEqual([
      ["beginPath"],
      ["moveTo", 0, 0],
      ["quadraticCurveTo", 100, 0, 100, 50],
      ["lineTo", 100, 100],
      ["stroke"],
    ]);
    expect(context.named("stroke")[0]!.state).toEqual({ lineWidth: 2, strokeStyle: "#8B9A4F", globalAlpha: 0.92 });
  });

  it.each([
    ["a width below one pixel is drawn one pixel wide", 0.0014, 500, 1],
    ["a width of exactly one pixel", 0.002, 500, 1],
    ["wider strokes scale with the page width", 0.0028, 1000, 2.8],
  ])("%s", (_, strokeWidth, pageWidth, expected) => {
    const context = draw({ ...three, width: strokeWidth }, { width: pageWidth });
    expect(context.named("stroke")[0]!.state!.lineWidth).toBeCloseTo(expected, 12);
  });

  it.each([
    ["opacity 0.92 is lifted to 1", 0.92, 1],
    ["opacity 0.25 is lifted to 0.4", 0.25, 0.4],
  ])("emphasis: %s and a faint halo 8 px wider is laid over it", (_, opacity, lifted) => {
    const context = draw(three, { opacity, emphasised: true });
    const [line, halo] = context.named("stroke").map((call) => call.state!);
    expect(line!.globalAlpha).toBeCloseTo(lifted, 12);
    expect(line!.lineWidth).toBe(2);
    expect(halo).toEqual({ lineWidth: 10, strokeStyle: "#8B9A4F", globalAlpha: 0.25 });
    expect(context.globalAlpha).toBe(1);
  });

  it("paints nothing for a stroke without points", () => {
    expect(draw({ width: 0.01, points: [] }).calls).toEqual([]);
  });
});
