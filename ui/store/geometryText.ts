// The stored text form of mark geometry: compact JSON with a fixed field order
// on writing, any field order on reading.
import type { NormPoint, NormRect, Stroke } from "./annotation";

// Number.prototype.toString already gives the shortest decimal that reads back
// as the same double; JSON has no NaN or Infinity, and a bare "0" would lose -0.
function numberText(value: number): string {
  if (!Number.isFinite(value)) throw new Error(`geometry holds a number that cannot be stored: ${value}`);
  return Object.is(value, -0) ? "-0" : String(value);
}

function pointText(point: NormPoint): string {
  return `{"x":${numberText(point.x)},"y":${numberText(point.y)}}`;
}

export function rectText(rect: NormRect): string {
  return (
    `{"x":${numberText(rect.x)},"y":${numberText(rect.y)},` +
    `"width":${numberText(rect.width)},"height":${numberText(rect.height)}}`
  );
}

export function rectsText(rects: readonly NormRect[]): string {
  return `[${rects.map(rectText).join(",")}]`;
}

export function strokeText(stroke: Stroke): string {
  return `{"points":[${stroke.points.map(pointText).join(",")}],"width":${numberText(stroke.width)}}`;
}

function field(source: unknown, name: string, shape: string): unknown {
  if (typeof source !== "object" || source === null || Array.isArray(source)) {
    throw new Error(`${shape} is not an object`);
  }
  return (source as Record<string, unknown>)[name];
}

function numberField(source: unknown, name: string, shape: string): number {
  const value = field(source, name, shape);
  if (typeof value !== "number") throw new Error(`${shape} has no number "${name}"`);
  return value;
}

function readPoint(source: unknown): NormPoint {
  return { x: numberField(source, "x", "point"), y: numberField(source, "y", "point") };
}

function readRect(source: unknown): NormRect {
  return {
    x: numberField(source, "x", "rectangle"),
    y: numberField(source, "y", "rectangle"),
    width: numberField(source, "width", "rectangle"),
    height: numberField(source, "height", "rectangle"),
  };
}

/** Throws when the text is not JSON or not a rectangle. */
export function parseRect(text: string): NormRect {
  return readRect(JSON.parse(text));
}

/** Throws when the text is not JSON or not a list of rectangles. */
export function parseRects(text: string): NormRect[] {
  const value: unknown = JSON.parse(text);
  if (!Array.isArray(value)) throw new Error("rectangles are not a list");
  return value.map(readRect);
}

/** Throws when the text is not JSON or not a stroke. */
export function parseStroke(text: string): Stroke {
  const value: unknown = JSON.parse(text);
  const points = field(value, "points", "stroke");
  if (!Array.isArray(points)) throw new Error('stroke has no list "points"');
  return { points: points.map(readPoint), width: numberField(value, "width", "stroke") };
}
