// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { decodeRow } from "./decodeRow";
import type { SqlRow } from "./sqlClient";

function row(overrides: SqlRow): SqlRow {
  return {
    id: "6f1c2a3b-0d4e-4f5a-8b6c-7d8e9f0a1b2c",
    filePath: "/docs/paper.pdf",
    page: 3,
    type: "region",
    color: "#8B9A4F",
    note: "",
    rects: null,
    selectedText: null,
    region: null,
    stroke: null,
    opacity: null,
    createdAt: "2024-05-01T10:00:00.000Z",
    updatedAt: "2024-05-01T10:00:00.000Z",
    ...overrides,
  };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("decodeRow", () => {
  it.each([
    ["draw", 0.92],
    ["highlight", 0.5],
    ["region", 1],
  ])("gives a %s without stored opacity its default %s", (type, opacity) => {
    expect(decodeRow(row({ type })).opacity).toBe(opacity);
  });

  it.each([
    ["a stored number", 0.25, 0.25],
    ["a stored 1", 1, 1],
    ["an empty text", "", 0.5],
  ])("reads opacity from %s", (_, stored, opacity) => {
    expect(decodeRow(row({ type: "highlight", opacity: stored })).opacity).toBe(opacity);
  });

  it("decodes each kind with only its own geometry present", () => {
    const highlight = decodeRow(
      row({ type: "highlight", rects: '[{"x":0.1,"y":0.2,"width":0.3,"height":0.02}]', selectedText: "word", opacity: 0.7 }),
    );
    expect(highlight).toEqual({
      id: "6f1c2a3b-0d4e-4f5a-8b6c-7d8e9f0a1b2c",
      filePath: "/docs/paper.pdf",
      page: 3,
      type: "highlight",
      color: "#8B9A4F",
      note: "",
      rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }],
      selectedText: "word",
      opacity: 0.7,
      createdAt: "2024-05-01T10:00:00.000Z",
      updatedAt: "2024-05-01T10:00:00.000Z",
    });
    const drawing = decodeRow(row({ type: "draw", stroke: '{"width":0.01,"points":[{"x":-0.1,"y":1.2}]}', region: "" }));
    expect(drawing.stroke).toEqual({ points: [{ x: -0.1, y: 1.2 }], width: 0.01 });
    expect("region" in drawing).toBe(false);
    expect("rects" in drawing).toBe(false);
    expect("selectedText" in drawing).toBe(false);
  });

  it("keeps an empty selected text, which differs from none", () => {
    expect(decodeRow(row({ selectedText: "" })).selectedText).toBe("");
  });

  it("keeps the colour and the note exactly as stored", () => {
    const decoded = decodeRow(row({ color: "teal", note: "line one\nline two " }));
    expect(decoded.color).toBe("teal");
    expect(decoded.note).toBe("line one\nline two ");
  });

  it.each([
    ["stroke", { type: "draw", stroke: '{"points":[{"x":0.1,' }],
    ["region", { region: '{"x":0.1}' }],
    ["rects", { type: "highlight", rects: "[1,2]" }],
  ])("leaves out an unreadable %s, keeps the rest and names the mark", (column, overrides) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const decoded = decodeRow(row({ ...overrides, note: "still here" }));
    expect(column in decoded).toBe(false);
    expect(decoded.note).toBe("still here");
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0]?.[0]).toMatch(/^\[kest\] .*6f1c2a3b-0d4e-4f5a-8b6c-7d8e9f0a1b2c.*/);
  });
});
