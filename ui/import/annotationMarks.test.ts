import { describe, expect, it } from "vitest";
import { marksOf, type ConversionContext, type EngineAnnotation, type PageFrame } from "./annotationMarks";

// A 200 × 100 pt page shown upright: PDF y grows upwards, the page's y downwards.
const upright: PageFrame = { pageNumber: 2, width: 200, toNorm: (x, y) => ({ x: x / 200, y: (100 - y) / 100 }) };
// The same page turned a quarter: shown 100 wide and 200 high.
const turned: PageFrame = { pageNumber: 2, width: 100, toNorm: (x, y) => ({ x: y / 100, y: x / 200 }) };

let ids = 0;
function context(overrides: Partial<ConversionContext> = {}): ConversionContext {
  return {
    filePath: "/docs/paper.pdf",
    page: upright,
    text: [{ text: "Hello world", box: { x: 0.1, y: 0.1, width: 0.5, height: 0.1 } }],
    name: undefined,
    newId: () => `new-${++ids}`,
    parseDate: (date) => (date === "D:20240102030405Z" ? "2024-01-02T03:04:05.000Z" : null),
    now: "2025-06-01T00:00:00.000Z",
    ...overrides,
  };
}

const near = (x: number, y: number, width: number, height: number) => ({
  x: expect.closeTo(x, 9),
  y: expect.closeTo(y, 9),
  width: expect.closeTo(width, 9),
  height: expect.closeTo(height, 9),
});

const quad = (x0: number, y0: number, x1: number, y1: number) => [x0, y1, x1, y1, x0, y0, x1, y0];

describe("marksOf", () => {
  it("makes a highlight of each text markup, one rectangle per quad, with the text under it", () => {
    for (const subtype of ["Highlight", "Underline", "StrikeOut", "Squiggly"]) {
      const result = marksOf(
        { id: "5R", subtype, quadPoints: [...quad(20, 80, 70, 90)], color: [255, 235, 59], opacity: 0.4, contentsObj: { str: "why?" } },
        context(),
      );
      expect(result, subtype).toEqual({
        marks: [
          expect.objectContaining({
            type: "highlight",
            page: 2,
            color: "#FFEB3B",
            opacity: 0.4,
            note: "why?",
            selectedText: "Hello",
            rects: [near(0.1, 0.1, 0.25, 0.1)],
          }),
        ],
      });
    }
  });

  it("skips what cannot be placed and says why", () => {
    const cases: [EngineAnnotation, string][] = [
      [{ id: "1R", subtype: "Highlight", quadPoints: null }, "Highlight on page 2: its QuadPoints are missing or malformed"],
      [{ id: "2R", subtype: "Highlight", quadPoints: [1, 2, 3] }, "QuadPoints"],
      [{ id: "3R", subtype: "Highlight", quadPoints: [...quad(0, 0, 1, Number.NaN)] }, "QuadPoints"],
      [{ id: "4R", subtype: "Ink", inkLists: [[10, 10]] }, "Ink on page 2: it has no stroke of two points or more"],
      [{ id: "5R", subtype: "Square", rect: [10, 10, 10.5, 50] }, "Square on page 2: it is too small to mark"],
      [{ id: "6R", subtype: "Circle", rect: [1, 2] }, "Rect is malformed"],
    ];
    for (const [annotation, reason] of cases) {
      const result = marksOf(annotation, context());
      expect(result, annotation.id).toEqual({ skipped: expect.stringContaining(reason) });
    }
  });

  it("makes a drawing of every ink stroke, its width a fraction of the page width", () => {
    const result = marksOf(
      { id: "7R", subtype: "Ink", inkLists: [[0, 100, 100, 50], [200, 0]], borderStyle: { width: 4 }, opacity: 0.7 },
      context({ name: "5A0C2F3E-1B2C-4D5E-8F90-ABCDEF012345" }),
    );
    expect(result).toEqual({
      marks: [
        expect.objectContaining({
          id: "5a0c2f3e-1b2c-4d5e-8f90-abcdef012345",
          type: "draw",
          opacity: 0.7,
          stroke: { points: [{ x: 0, y: 0 }, { x: 0.5, y: 0.5 }], width: 0.02 },
        }),
      ],
    });
  });

  it("makes a region of the Rect of squares, circles, free text and notes, on turned pages too", () => {
    for (const subtype of ["Square", "Circle", "FreeText", "Text"]) {
      const result = marksOf({ id: "8R", subtype, rect: [20, 10, 60, 30], opacity: 0.3 }, context({ page: turned }));
      expect(result, subtype).toEqual({
        marks: [expect.objectContaining({ type: "region", opacity: 1, region: near(0.1, 0.1, 0.2, 0.2) })],
      });
    }
  });

  it("keeps ids that are UUIDs, dates that parse, and falls back sensibly for the rest", () => {
    const table: [Partial<EngineAnnotation>, Partial<ConversionContext>, object][] = [
      // A name that is no UUID gets a new id; no dates means now.
      [{}, { name: "annot-17" }, { id: expect.stringMatching(/^new-/), createdAt: "2025-06-01T00:00:00.000Z" }],
      // A modification date alone is both times; a later one is the update time.
      [{ modificationDate: "D:20240102030405Z" }, {}, { createdAt: "2024-01-02T03:04:05.000Z", updatedAt: "2024-01-02T03:04:05.000Z" }],
      [{ creationDate: "D:20240102030405Z", modificationDate: "garbage" }, {}, { createdAt: "2024-01-02T03:04:05.000Z" }],
      // No colour: the default mark colour; an opaque highlight is laid over text half-opaque.
      [{ color: null, opacity: 1 }, {}, { color: "#E8A547", opacity: 0.5 }],
      [{ color: [0, 0, 0, 0] }, {}, { color: "#E8A547" }],
    ];
    for (const [annotation, overrides, expected] of table) {
      const result = marksOf({ id: "9R", subtype: "Highlight", quadPoints: quad(20, 80, 70, 90), ...annotation }, context(overrides));
      expect(result, JSON.stringify(annotation)).toEqual({ marks: [expect.objectContaining(expected)] });
    }
  });

  it("leaves out the quote when no text lies under a highlight", () => {
    const result = marksOf({ id: "10R", subtype: "Highlight", quadPoints: quad(20, 10, 70, 20) }, context());
    expect("marks" in result && result.marks[0]).not.toHaveProperty("selectedText");
  });
});
