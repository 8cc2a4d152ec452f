// Turns one PDF annotation, as the engine reads it, into marks of the nearest kind.
import type { Annotation, AnnotationKind, NormPoint, NormRect } from "../store/annotation";
import { defaultOpacity } from "../store/annotation";
import { textUnder, type PlacedText } from "./textUnder";

/** What the engine's annotation list gives for one annotation (the fields read here). */
export interface EngineAnnotation {
  id: string;
  subtype?: string;
  annotationFlags?: number;
  rect?: ArrayLike<number>;
  color?: ArrayLike<number> | null;
  opacity?: number;
  quadPoints?: ArrayLike<number> | null;
  inkLists?: ArrayLike<number>[];
  borderStyle?: { width?: number };
  contentsObj?: { str?: string } | null;
  creationDate?: string | null;
  modificationDate?: string | null;
}

/** Page space (PDF units) to page-normalised coordinates of the page as shown. */
export interface PageFrame {
  pageNumber: number;
  /** The page's width as shown, in PDF units, for stroke widths. */
  width: number;
  toNorm(x: number, y: number): NormPoint;
}

export const textMarkups = new Set(["Highlight", "Underline", "StrikeOut", "Squiggly"]);
const regionKinds = new Set(["Square", "Circle", "FreeText", "Text"]);

/** Whether Kest makes marks of this kind of annotation. */
export function isImportable(subtype: string | undefined): boolean {
  return subtype !== undefined && (textMarkups.has(subtype) || subtype === "Ink" || regionKinds.has(subtype));
}

export type Conversion = { marks: Annotation[] } | { skipped: string };

export interface ConversionContext {
  filePath: string;
  page: PageFrame;
  /** The page's text, only needed for text markups. */
  text: PlacedText[];
  /** The annotation's /NM when the document has one for it. */
  name: string | undefined;
  newId(): string;
  /** A PDF date ("D:2024…") as ISO-8601 UTC with milliseconds, or null when it is not one. */
  parseDate(date: string): string | null;
  now: string;
}

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const fallbackColor = "#E8A547";
const smallestRegion = 0.005;

function hexColor(color: ArrayLike<number> | null | undefined): string {
  if (!color || color.length !== 3) return fallbackColor;
  const part = (value: number) => Math.max(0, Math.min(255, Math.round(value))).toString(16).padStart(2, "0");
  return `#${part(color[0]!)}${part(color[1]!)}${part(color[2]!)}`.toUpperCase();
}

function isFiniteList(values: ArrayLike<number>): boolean {
  for (let i = 0; i < values.length; i++) if (!Number.isFinite(values[i])) return false;
  return true;
}

function boxOf(points: NormPoint[]): NormRect {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

function rectOf(rect: ArrayLike<number>, page: PageFrame): NormRect {
  return boxOf([page.toNorm(rect[0]!, rect[1]!), page.toNorm(rect[2]!, rect[3]!)]);
}

// Other readers draw highlights multiplied into the page, so an opaque one still
// shows its text; Kest lays them over the page, where an opaque one would hide it.
function markOpacity(kind: AnnotationKind, engine: number | undefined): number {
  if (kind === "region") return 1;
  const value = typeof engine === "number" && engine > 0 && engine <= 1 ? engine : 1;
  return kind === "highlight" && value === 1 ? defaultOpacity("highlight") : value;
}

export function marksOf(annotation: EngineAnnotation, context: ConversionContext): Conversion {
  const { subtype } = annotation;
  const { page } = context;
  const where = `${subtype ?? "An annotation"} on page ${page.pageNumber}`;
  const createdAt = (annotation.creationDate && context.parseDate(annotation.creationDate)) || null;
  const updatedAt = (annotation.modificationDate && context.parseDate(annotation.modificationDate)) || null;
  const made = createdAt ?? updatedAt ?? context.now;
  let named = context.name && uuid.test(context.name) ? context.name.toLowerCase() : undefined;
  const base = (type: AnnotationKind): Annotation => {
    const id = named ?? context.newId();
    named = undefined; // an ink of several strokes gives its name to the first only
    return {
      id,
      filePath: context.filePath,
      page: page.pageNumber,
      type,
      color: hexColor(annotation.color),
      note: annotation.contentsObj?.str ?? "",
      opacity: markOpacity(type, annotation.opacity),
      createdAt: made,
      updatedAt: updatedAt && updatedAt > made ? updatedAt : made,
    };
  };

  if (subtype && textMarkups.has(subtype)) {
    const quads = annotation.quadPoints;
    if (!quads || quads.length === 0 || quads.length % 8 !== 0 || !isFiniteList(quads)) {
      return { skipped: `${where}: its QuadPoints are missing or malformed` };
    }
    const rects: NormRect[] = [];
    for (let i = 0; i < quads.length; i += 8) {
      const corners: NormPoint[] = [];
      for (let j = 0; j < 8; j += 2) corners.push(page.toNorm(quads[i + j]!, quads[i + j + 1]!));
      rects.push(boxOf(corners));
    }
    rects.sort((a, b) => a.y - b.y || a.x - b.x);
    const selectedText = textUnder(rects, context.text);
    return { marks: [{ ...base("highlight"), rects, ...(selectedText ? { selectedText } : {}) }] };
  }

  if (subtype === "Ink") {
    const width = (annotation.borderStyle?.width || 1) / page.width;
    const strokes = (annotation.inkLists ?? []).filter((list) => list.length >= 4 && list.length % 2 === 0 && isFiniteList(list));
    if (strokes.length === 0) return { skipped: `${where}: it has no stroke of two points or more` };
    return {
      marks: strokes.map((list) => {
        const points: NormPoint[] = [];
        for (let i = 0; i < list.length; i += 2) points.push(page.toNorm(list[i]!, list[i + 1]!));
        return { ...base("draw"), stroke: { points, width } };
      }),
    };
  }

  if (subtype && regionKinds.has(subtype)) {
    const rect = annotation.rect;
    if (!rect || rect.length !== 4 || !isFiniteList(rect)) return { skipped: `${where}: its Rect is malformed` };
    const region = rectOf(rect, page);
    if (region.width < smallestRegion || region.height < smallestRegion) {
      return { skipped: `${where}: it is too small to mark` };
    }
    return { marks: [{ ...base("region"), region }] };
  }

  return { skipped: `${where}: Kest has no mark of this kind` };
}
