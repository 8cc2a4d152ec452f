import { describe, expect, it } from "vitest";
import { currentEntry, flattenOutline, shownAncestor, shownEntries, type OutlineNode } from "./outlineModel";

const node = (title: string, items: OutlineNode[] = []): OutlineNode => ({ title, dest: title, url: null, items });

// 0 Intro · 1 Methods (2 Setup, 3 Data (4 Sources)) · 5 Results
const tree = [node("Intro"), node("Methods", [node("Setup"), node("Data", [node("Sources")])]), node("Results")];
const entries = flattenOutline(tree);

describe("flattenOutline", () => {
  it("lists entries in reading order with their depth, parent, subtree end and place among siblings", () => {
    expect(entries.map(({ title, depth, parent, end, posInSet, setSize }) => [title, depth, parent, end, posInSet, setSize])).toEqual([
      ["Intro", 0, -1, 1, 1, 3],
      ["Methods", 0, -1, 5, 2, 3],
      ["Setup", 1, 1, 3, 1, 2],
      ["Data", 1, 1, 5, 2, 2],
      ["Sources", 2, 3, 5, 1, 1],
      ["Results", 0, -1, 6, 3, 3],
    ]);
  });

  it("shows every title on one line and names an empty one", () => {
    const [a, b] = flattenOutline([node("  Part\n  one\t "), node(" ")]);
    expect([a!.title, b!.title]).toEqual(["Part one", "Untitled"]);
  });

  it("flattens an outline nested far deeper than any call stack", () => {
    let deepest = node("leaf");
    for (let depth = 0; depth < 50_000; depth++) deepest = node(`level ${depth}`, [deepest]);
    const flat = flattenOutline([deepest]);
    expect(flat).toHaveLength(50_001);
    expect(flat.at(-1)).toMatchObject({ title: "leaf", depth: 50_000, end: 50_001 });
    expect(flat[0]!.end).toBe(50_001);
  });
});

describe("shownEntries", () => {
  it.each([
    [[], [0, 1, 5]],
    [[1], [0, 1, 2, 3, 5]],
    [[1, 3], [0, 1, 2, 3, 4, 5]],
    // An expanded branch inside a collapsed one stays hidden.
    [[3], [0, 1, 5]],
  ])("with %j expanded shows %j", (expanded, shown) => {
    expect(shownEntries(entries, new Set(expanded))).toEqual(shown);
  });
});

describe("the current entry", () => {
  const at = (page: number, y: number | null = null) => ({ page, y });
  // Intro p1, Methods p3, Setup p3 (same place), Data p5 half-way, Sources unresolved, Results p9.
  const positions = [at(1), at(3), at(3), at(5, 0.5), null, at(9)];

  it.each([
    [at(1, 0), 0],
    [at(4, 0.9), 2],
    [at(5, 0.4), 2],
    [at(5, 0.5), 3],
    [at(20, 0), 5],
  ])("at %j is entry %s", (reading, expected) => {
    expect(currentEntry(positions, reading)).toBe(expected);
  });

  it("is none before the first destination", () => {
    expect(currentEntry([at(2), at(3)], at(1, 0.5))).toBeNull();
  });

  it.each([
    [[], 4, 1],
    [[1], 4, 3],
    [[1, 3], 4, 4],
    [[], 5, 5],
  ])("is marked, with %j expanded, on the nearest shown entry for %s: %s", (expanded, current, marked) => {
    expect(shownAncestor(entries, new Set(expanded), current)).toBe(marked);
  });
});
