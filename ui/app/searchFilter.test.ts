import { describe, expect, it } from "vitest";
import type { Annotation } from "../store";
import { filterAnnotations, isFilteringQuery } from "./searchFilter";

function mark(id: string, note: string, selectedText?: string): Annotation {
  return {
    id,
    filePath: "/a.pdf",
    page: 1,
    type: selectedText === undefined ? "region" : "highlight",
    color: "#E8A547",
    note,
    ...(selectedText === undefined ? {} : { selectedText }),
    opacity: 1,
    createdAt: "2024-01-01T00:00:00.000Z",
    updatedAt: "2024-01-01T00:00:00.000Z",
  };
}

const marks = [
  mark("ends-with-word", "read the cat"),
  mark("word-then-space", "the cat sat"),
  mark("quoted", "", "The Category Theory"),
  mark("greek", "ΣΊΣΥΦΟΣ myth"),
  mark("kind-and-colour-only", "highlight #E8A547"),
];

describe("search filter", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["\t\n ", null],
    ["cat", ["ends-with-word", "word-then-space", "quoted"]],
    ["cat ", ["word-then-space"]],
    [" cat", ["ends-with-word", "word-then-space", "quoted"]],
    [" cat ", ["word-then-space"]],
    ["CATEGORY", ["quoted"]],
    ["σίσυφος", ["greek"]],
    ["region", []],
    ["1", []],
  ])("%j keeps %j", (query, ids) => {
    const result = filterAnnotations(marks, query);
    expect(isFilteringQuery(query)).toBe(ids !== null);
    if (ids === null) expect(result).toBe(marks);
    else expect(result.map((a) => a.id)).toEqual(ids);
  });
});
