import { describe, expect, it } from "vitest";
import type { ToolMode } from "../../app/tools";
import { plainClickFollowsLink } from "./linkClick";

describe("plainClickFollowsLink", () => {
  // [tool, onMark, onWord, moved, follows]
  it.each<[ToolMode, boolean, boolean, boolean, boolean]>([
    ["highlight", false, false, false, true],
    ["highlight", false, true, false, false],
    ["highlight", true, false, false, true],
    ["draw", false, true, false, true],
    ["draw", true, false, false, false],
    ["draw", false, false, true, false],
    ["erase", false, true, false, true],
    ["erase", true, false, false, false],
    ["region", true, true, false, true],
    ["region", false, false, true, false],
  ])("%s on mark %s, on word %s, moved %s: follows %s", (tool, onMark, onWord, moved, follows) => {
    expect(plainClickFollowsLink({ tool, onMark, onWord, moved })).toBe(follows);
  });
});
