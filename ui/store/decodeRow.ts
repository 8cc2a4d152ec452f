// Turns one stored row into an Annotation, defaulting what older rows lack.
import { defaultOpacity, type Annotation, type AnnotationKind, type GeometryColumn } from "./annotation";
import { parseRect, parseRects, parseStroke } from "./geometryText";
import type { SqlRow, SqlValue } from "./sqlClient";

function text(value: SqlValue | undefined): string {
  return value === null || value === undefined ? "" : String(value);
}

function isEmpty(value: SqlValue | undefined): value is null | undefined | "" {
  return value === null || value === undefined || value === "";
}

// One unreadable geometry must not hide every other mark of the file, nor the
// mark's own note: the mark is listed without that geometry, which keeps its
// stored text to be written back unchanged.
function geometry<T>(row: SqlRow, column: GeometryColumn, parse: (source: string) => T, into: Annotation): T | undefined {
  const stored = row[column];
  if (isEmpty(stored)) return undefined;
  try {
    return parse(String(stored));
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    console.warn(`[kest] mark ${text(row.id)}: stored ${column} is unreadable and is left out (${reason})`);
    into.unreadableGeometry = { ...into.unreadableGeometry, [column]: String(stored) };
    return undefined;
  }
}

export function decodeRow(row: SqlRow): Annotation {
  const type = text(row.type) as AnnotationKind;
  const annotation: Annotation = {
    id: text(row.id),
    filePath: text(row.filePath),
    page: Number(row.page),
    type,
    color: text(row.color),
    note: text(row.note),
    opacity: isEmpty(row.opacity) ? defaultOpacity(type) : Number(row.opacity),
    createdAt: text(row.createdAt),
    updatedAt: text(row.updatedAt),
  };
  const rects = geometry(row, "rects", parseRects, annotation);
  if (rects) annotation.rects = rects;
  if (row.selectedText !== null && row.selectedText !== undefined) annotation.selectedText = text(row.selectedText);
  const region = geometry(row, "region", parseRect, annotation);
  if (region) annotation.region = region;
  const stroke = geometry(row, "stroke", parseStroke, annotation);
  if (stroke) annotation.stroke = stroke;
  return annotation;
}
