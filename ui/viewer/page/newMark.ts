// New marks made on a PDF page: every field filled at once, with a fresh id and one reading of the clock.
import type { Annotation, NormRect, Stroke } from "../../store/annotation";
import { newAnnotationId, timestamp } from "../../store/identity";

export interface MarkOrigin {
  filePath: string;
  page: number;
}

type Geometry =
  | { type: "region"; region: NormRect }
  | { type: "draw"; stroke: Stroke }
  | { type: "highlight"; rects: NormRect[]; selectedText: string };

function newMark(origin: MarkOrigin, color: string, opacity: number, geometry: Geometry): Annotation {
  const now = timestamp();
  return {
    id: newAnnotationId(),
    filePath: origin.filePath,
    page: origin.page,
    color,
    note: "",
    opacity,
    createdAt: now,
    updatedAt: now,
    ...geometry,
  };
}

/** Regions are always drawn opaque, whatever the opacity setting. */
export const newRegionMark = (origin: MarkOrigin, region: NormRect, color: string) =>
  newMark(origin, color, 1, { type: "region", region });

export const newDrawMark = (origin: MarkOrigin, stroke: Stroke, color: string, opacity: number) =>
  newMark(origin, color, opacity, { type: "draw", stroke });

export const newHighlightMark = (
  origin: MarkOrigin,
  highlight: { rects: NormRect[]; selectedText: string },
  color: string,
  opacity: number,
) => newMark(origin, color, opacity, { type: "highlight", rects: highlight.rects, selectedText: highlight.selectedText });
