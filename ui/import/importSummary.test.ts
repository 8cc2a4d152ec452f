import { expect, it } from "vitest";
import { importSummary } from "./importSummary";

it("counts what came in and names at most three of the skipped", () => {
  const cases: [number, string[], string][] = [
    [1, [], "Imported 1 annotation."],
    [0, ["a"], "Imported 0 annotations. Skipped 1: a."],
    [5, ["a", "b", "c"], "Imported 5 annotations. Skipped 3: a; b; c."],
    [5, ["a", "b", "c", "d", "e"], "Imported 5 annotations. Skipped 5: a; b; c; and 2 more."],
  ];
  for (const [imported, skipped, text] of cases) expect(importSummary(imported, skipped)).toBe(text);
});
