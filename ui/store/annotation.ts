// The one mark record shared by every part of the interface, and its page-normalised geometry.

export type AnnotationKind = "highlight" | "draw" | "region";

/** A point as fractions of the page box: origin top-left, y down, not clamped. */
export interface NormPoint {
  x: number;
  y: number;
}

/** A rectangle as fractions of the page box; width and height are not negative. */
export interface NormRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A freehand stroke; `width` is a fraction of the page width, used on both axes. */
export interface Stroke {
  points: NormPoint[];
  width: number;
}

/**
 * A mark on one page of one file. Fields that do not apply to a kind are absent,
 * never empty: `rects` and `selectedText` for highlights, `region` for regions,
 * `stroke` for drawings.
 */
export interface Annotation {
  id: string;
  filePath: string;
  page: number;
  type: AnnotationKind;
  color: string;
  note: string;
  rects?: NormRect[];
  selectedText?: string;
  region?: NormRect;
  stroke?: Stroke;
  opacity: number;
  createdAt: string;
  updatedAt: string;
  /**
   * The stored text of geometry that could not be read, by column. The mark is
   * listed without that geometry, and a later save writes the text back as it
   * was, so a note edit or an undone deletion never destroys it.
   */
  unreadableGeometry?: Partial<Record<GeometryColumn, string>>;
}

export type GeometryColumn = "rects" | "region" | "stroke";

/** The opacity of a record stored before opacity was kept per mark. */
export function defaultOpacity(kind: string): number {
  switch (kind) {
    case "draw":
      return 0.92;
    case "highlight":
      return 0.5;
    default:
      return 1;
  }
}
