import { expect, it } from "vitest";
import type { Annotation } from "../store/annotation";
import { marksToStore, planImport } from "./importPlan";

const at = "2025-01-01T00:00:00.000Z";
function region(id: string, x: number, page = 1): Annotation {
  return { id, filePath: "/f.pdf", page, type: "region", color: "#E8A547", note: "", region: { x, y: 0.1, width: 0.2, height: 0.2 }, opacity: 1, createdAt: at, updatedAt: at };
}

it("counts as imported what shares an id or a kind, page and place with a mark, and nothing else", () => {
  const marks = [region("a", 0.1), region("b", 0.5)];
  const found = [
    { engineId: "1R", marks: [region("a", 0.9)] }, // same id (its /NM), wherever it is
    { engineId: "2R", marks: [region("x", 0.5004)] }, // same place within rounding
    { engineId: "3R", marks: [region("y", 0.5, 2)] }, // another page
    { engineId: "4R", marks: [region("z", 0.51)] }, // another place
    { engineId: "5R", marks: [region("a", 0.1), region("w", 0.7)] }, // one stroke of two is new
  ];
  const plan = planImport(found, marks);
  expect(plan.absorbed).toEqual(["1R", "2R"]);
  expect(plan.origins).toEqual([
    { markId: "a", sourceRef: "1R" },
    { markId: "b", sourceRef: "2R" },
  ]);
  expect(plan.fresh.map((annotation) => annotation.engineId)).toEqual(["3R", "4R", "5R"]);
});

it("gives new ids to marks whose id any stored mark, or an earlier one of the import, has, and records where each came from", () => {
  let n = 0;
  const stored = marksToStore(
    [
      { engineId: "1R", marks: [region("kept", 0.1), region("taken", 0.2)] },
      { engineId: "2R", marks: [region("kept", 0.3)] },
    ],
    new Set(["taken"]),
    () => `new-${++n}`,
  );
  expect(stored.marks.map((mark) => mark.id)).toEqual(["kept", "new-1", "new-2"]);
  expect(stored.origins).toEqual([
    { markId: "kept", sourceRef: "1R" },
    { markId: "new-1", sourceRef: "1R" },
    { markId: "new-2", sourceRef: "2R" },
  ]);
});
