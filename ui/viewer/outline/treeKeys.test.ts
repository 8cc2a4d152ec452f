import { describe, expect, it } from "vitest";
import { flattenOutline, shownEntries, type OutlineNode } from "./outlineModel";
import { treeKeyAction } from "./treeKeys";

const node = (title: string, items: OutlineNode[] = []): OutlineNode => ({ title, dest: title, url: null, items });

// 0 Intro · 1 Methods (2 Setup, 3 Data (4 Sources)) · 5 Results
const entries = flattenOutline([node("Intro"), node("Methods", [node("Setup"), node("Data", [node("Sources")])]), node("Results")]);

describe("treeKeyAction", () => {
  it.each([
    // key, expanded, active, expected
    ["ArrowDown", [], 1, { kind: "focus", index: 5 }],
    ["ArrowDown", [1], 1, { kind: "focus", index: 2 }],
    ["ArrowDown", [1, 3], 3, { kind: "focus", index: 4 }],
    ["ArrowDown", [], 5, { kind: "focus", index: 5 }],
    ["ArrowUp", [1], 5, { kind: "focus", index: 3 }],
    ["ArrowUp", [], 0, { kind: "focus", index: 0 }],
    ["Home", [1, 3], 4, { kind: "focus", index: 0 }],
    ["End", [1, 3], 2, { kind: "focus", index: 5 }],
    // A closed branch opens; an open one is entered; a leaf has nothing to open.
    ["ArrowRight", [], 1, { kind: "expand", index: 1 }],
    ["ArrowRight", [1], 1, { kind: "focus", index: 2 }],
    ["ArrowRight", [1], 2, null],
    // An open branch closes; otherwise Left climbs to the parent, and on the first level does nothing.
    ["ArrowLeft", [1, 3], 3, { kind: "collapse", index: 3 }],
    ["ArrowLeft", [1, 3], 4, { kind: "focus", index: 3 }],
    ["ArrowLeft", [1], 3, { kind: "focus", index: 1 }],
    ["ArrowLeft", [], 1, null],
    ["Enter", [1], 2, { kind: "follow", index: 2 }],
    ["a", [], 0, null],
  ])("%s with %j open, on entry %s: %j", (key, expanded, active, expected) => {
    const open = new Set(expanded);
    expect(treeKeyAction(key, { entries, shown: shownEntries(entries, open), expanded: open, active, rowsPerScreen: 3 })).toEqual(expected);
  });

  it.each([
    ["PageDown", 0, 2],
    ["PageDown", 4, 5],
    ["PageUp", 5, 3],
    ["PageUp", 1, 0],
  ])("%s from entry %s moves a screen less one row, to %s", (key, active, index) => {
    const open = new Set([1, 3]);
    expect(treeKeyAction(key, { entries, shown: shownEntries(entries, open), expanded: open, active, rowsPerScreen: 3 })).toEqual({ kind: "focus", index });
  });
});
