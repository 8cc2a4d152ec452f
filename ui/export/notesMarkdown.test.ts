import { describe, expect, it } from "vitest";
import { notesMarkdown, type NotesMark } from "./notesMarkdown";

const mark = (fields: Partial<NotesMark>): NotesMark => ({ page: 1, type: "region", note: "", ...fields });

describe("notesMarkdown", () => {
  it("writes a region and a two-line highlight as pages with their kinds, quotes and notes", () => {
    const text = notesMarkdown(
      [
        mark({ page: 1, type: "region" }),
        mark({ page: 3, type: "highlight", selectedText: "deep\nlearning", note: "Check the second proof." }),
      ],
      "paper.pdf",
      "3/5/2024, 7:08:09 AM",
    );
    expect(text).toBe(
      [
        "# paper.pdf",
        "",
        "*Exported 3/5/2024, 7:08:09 AM*",
        "",
        "## Page 1",
        "",
        "**Region**",
        "",
        "---",
        "",
        "## Page 3",
        "",
        "**Highlight**",
        "",
        "> deep learning",
        "",
        "Check the second proof.",
        "",
        "---",
        "",
      ].join("\n"),
    );
    expect(text.endsWith("---\n")).toBe(true);
  });

  it("orders pages by number and keeps each page's marks in list order", () => {
    const text = notesMarkdown(
      [
        mark({ page: 10, note: "ten" }),
        mark({ page: 2, type: "draw", note: "two, first" }),
        mark({ page: 1, type: "highlight", note: "one" }),
        mark({ page: 2, type: "other" as NotesMark["type"], note: "two, second" }),
      ],
      "scan.png",
      "now",
    );
    const headings = text.split("\n").filter((line) => line.startsWith("## "));
    expect(headings).toEqual(["## Page 1", "## Page 2", "## Page 10"]);
    expect(text).toContain("## Page 2\n\n**Draw**\n\ntwo, first\n\n---\n\n**Region**\n\ntwo, second\n\n---\n\n## Page 10");
  });

  it("joins quoted lines with spaces but writes notes exactly as stored", () => {
    const note = "# Heading\n\n* a *star*\n> not a quote of the page\n1. first";
    const text = notesMarkdown(
      [mark({ type: "highlight", selectedText: "one\ntwo\r\nthree", note })],
      "a.pdf",
      "now",
    );
    expect(text).toContain("\n> one two\r three\n\n");
    expect(text).toContain(`\n${note}\n\n---\n`);
  });

  it("gives a mark with neither quote nor note only its label and rule", () => {
    const text = notesMarkdown([mark({ type: "draw", selectedText: "" })], "a.pdf", "now");
    expect(text.endsWith("## Page 1\n\n**Draw**\n\n---\n")).toBe(true);
  });

  it("gives only the heading and the date for no marks", () => {
    expect(notesMarkdown([], "empty.pdf", "now")).toBe("# empty.pdf\n\n*Exported now*\n");
  });
});
