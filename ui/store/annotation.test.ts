// @vitest-environment node
import { describe, expect, it } from "vitest";
import { defaultOpacity } from "./annotation";
import { newAnnotationId, timestamp } from "./identity";

describe("defaultOpacity", () => {
  it.each([
    ["draw", 0.92],
    ["highlight", 0.5],
    ["region", 1],
    ["paint", 1],
    ["", 1],
  ])("%s → %s", (kind, opacity) => {
    expect(defaultOpacity(kind)).toBe(opacity);
  });
});

describe("identity", () => {
  it("makes distinct lower-case version-4 UUIDs", () => {
    const ids = new Set(Array.from({ length: 50 }, newAnnotationId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it.each([
    [new Date(Date.UTC(2024, 0, 2, 3, 4, 5, 6)), "2024-01-02T03:04:05.006Z"],
    [new Date(Date.UTC(1999, 11, 31, 23, 59, 59, 999)), "1999-12-31T23:59:59.999Z"],
  ])("writes %s as 24 characters in UTC", (at, text) => {
    expect(timestamp(at)).toBe(text);
    expect(timestamp(at)).toHaveLength(24);
  });
});
