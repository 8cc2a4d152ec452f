// Conversions between window positions and fractions of a page frame's box as laid out on screen.
import type { NormPoint, NormRect } from "../../store/annotation";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A window position as fractions of `frame`; not clamped, so points beyond an edge fall below 0 or above 1. */
export function toNormPoint(clientX: number, clientY: number, frame: Box): NormPoint {
  return { x: (clientX - frame.left) / frame.width, y: (clientY - frame.top) / frame.height };
}

/** A window rectangle as fractions of `frame`. */
export function toNormRect(rect: Box, frame: Box): NormRect {
  return {
    x: (rect.left - frame.left) / frame.width,
    y: (rect.top - frame.top) / frame.height,
    width: rect.width / frame.width,
    height: rect.height / frame.height,
  };
}

/** The percentages that place a fraction-of-frame rectangle back on the frame. */
export function placement(rect: NormRect): { left: string; top: string; width: string; height: string } {
  return {
    left: `${rect.x * 100}%`,
    top: `${rect.y * 100}%`,
    width: `${rect.width * 100}%`,
    height: `${rect.height * 100}%`,
  };
}
