import { describe, expect, it } from "vitest";
import type { Annotation } from "../store";
import { keepUnchanged } from "./keepUnchanged";

const mark = (id: string, overrides: Partial<Annotation> = {}): Annotation => ({
  id,
  filePath: "/docs/paper.pdf",
  page: 1,
  type: "draw",
  color: "#E8A547",
  note: "",
  stroke: { points: [{ x: 0.1, y: 0.2 }, { x: 0.3, y: 0.4 }], width: 0.01 },
  opacity: 0.92,
  createdAt: "2024-05-01T10:00:00.000Z",
  updatedAt: "2024-05-01T10:00:00.000Z",
  ...overrides,
});

// A reload decodes fresh objects: equal content, new identity.
const reread = (annotation: Annotation): Annotation => structuredClone(annotation);

describe("keepUnchanged", () => {
  it("gives back the list on screen when the reload holds the same marks", () => {
    const shown = [mark("a"), mark("b", { type: "region", region: { x: 0, y: 0, width: 1, height: 1 }, stroke: undefined })];
    expect(keepUnchanged(shown, shown.map(reread))).toBe(shown);
  });

  it.each([
    ["note", { note: "new words" }],
    ["colour", { color: "#7A9CB0" }],
    ["opacity", { opacity: 0.5 }],
    ["updated time", { updatedAt: "2024-05-02T10:00:00.000Z" }],
    ["one stroke point", { stroke: { points: [{ x: 0.1, y: 0.2 }, { x: 0.3, y: 0.41 }], width: 0.01 } }],
    ["stroke width", { stroke: { points: [{ x: 0.1, y: 0.2 }, { x: 0.3, y: 0.4 }], width: 0.02 } }],
    ["a highlight rectangle", { type: "highlight", rects: [{ x: 0, y: 0, width: 0.5, height: 0.1 }], stroke: undefined }],
  ] as const)("takes the reloaded object of a mark whose %s changed, and keeps the others", (_, change) => {
    const shown = [mark("a"), mark("b"), mark("c")];
    const changed = { ...reread(shown[1]!), ...change } as Annotation;
    const next = keepUnchanged(shown, [reread(shown[0]!), changed, reread(shown[2]!)]);
    expect(next).not.toBe(shown);
    expect(next[0]).toBe(shown[0]);
    expect(next[1]).toBe(changed);
    expect(next[2]).toBe(shown[2]);
  });

  it("follows the reload's order and membership", () => {
    const shown = [mark("a"), mark("b"), mark("c")];
    const added = mark("d");
    const next = keepUnchanged(shown, [reread(shown[2]!), added, reread(shown[0]!)]);
    expect(next).toEqual([shown[2], added, shown[0]]);
    expect(next[0]).toBe(shown[2]);
    expect(next[2]).toBe(shown[0]);
    expect(keepUnchanged(shown, [reread(shown[0]!), reread(shown[1]!)])).toEqual(shown.slice(0, 2));
  });
});
