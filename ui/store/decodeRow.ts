// Turns one stored row into an Annotation, defaulting what older rows lack.
import { defaultOpacity, type Annotation, type AnnotationKind } from "./annotation";
import { parseRect, parseRects, parseStroke } from "./geometryText";
import type { SqlRow, SqlValue } from "./sqlClient";

function text(value: SqlValue | undefined): string {
  return value === null || value === undefined ? "" : String(value);
}

function isEmpty(value: SqlValue | undefined): value is null | undefined | "" {
  return value === null || value === undefined || value === "";
}

// One unreadable geometry must not hide every other mark of the file, nor the
// mark's own note: the mark is listed without that geometry.
function geometry<T>(row: SqlRow, column: string, parse: (source: string) => T): T | undefined {
  const stored = row[column];
  if (isEmpty(stored)) return undefined;
  try {
    return parse(String(stored));
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    console.warn(`[kest] mark ${text(row.id)}: stored ${column} is unreadable and is left out (${reason})`);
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
  const rects = geometry(row, "rects", parseRects);
  if (rects) annotation.rects = rects;
  if (row.selectedText !== null && row.selectedText !== undefined) annotation.selectedText = text(row.selectedText);
  const region = geometry(row, "region", parseRect);
  if (region) annotation.region = region;
  const stroke = geometry(row, "stroke", parseStroke);
  if (stroke) annotation.stroke = stroke;
  return annotation;
}
