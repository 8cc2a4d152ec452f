import { describe, expect, it } from "vitest";
import { annotatedPdfName, notesFileName } from "./proposedNames";

describe("annotatedPdfName", () => {
  it.each([
    ["paper.pdf", "paper-annotated.pdf"],
    ["Report.PDF", "Report-annotated.pdf"],
    ["a.pdf.pdf", "a.pdf-annotated.pdf"],
    ["scan", "scan-annotated.pdf"],
    ["notes.pdf.txt", "notes.pdf.txt-annotated.pdf"],
    [".pdf", "-annotated.pdf"],
  ])("%s → %s", (name, proposed) => {
    expect(annotatedPdfName(name)).toBe(proposed);
  });
});

describe("notesFileName", () => {
  it.each([
    ["paper.pdf", "paper-notes.md"],
    ["scan", "scan-notes.md"],
    ["archive.tar.gz", "archive.tar-notes.md"],
    ["memo.", "memo.-notes.md"],
    [".notes", "-notes.md"],
    ["Photo.JPEG", "Photo-notes.md"],
  ])("%s → %s", (name, proposed) => {
    expect(notesFileName(name)).toBe(proposed);
  });
});
