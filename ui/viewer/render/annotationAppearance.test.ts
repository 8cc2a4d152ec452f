import { AnnotationMode } from "pdfjs-dist/legacy/build/pdf.mjs";
import { expect, test } from "vitest";
import { storedAnnotationMode } from "./annotationAppearance";

test("pages are drawn in the engine's mode that reads the annotation storage", () => {
  expect(storedAnnotationMode).toBe(AnnotationMode.ENABLE_STORAGE);
});
