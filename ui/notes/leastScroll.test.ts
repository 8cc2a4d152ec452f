import { describe, expect, it } from "vitest";
import { leastScrollDelta } from "./leastScroll";

const view = { top: 100, bottom: 400 };

describe("leastScrollDelta", () => {
  it.each([
    ["fully visible", { top: 150, bottom: 250 }, 0],
    ["exactly filling the view", { top: 100, bottom: 400 }, 0],
    ["cut at the top", { top: 80, bottom: 180 }, -20],
    ["wholly above", { top: -300, bottom: -200 }, -400],
    ["cut at the bottom", { top: 350, bottom: 450 }, 50],
    ["wholly below", { top: 900, bottom: 1000 }, 600],
    ["taller than the view, below it", { top: 300, bottom: 800 }, 200],
    ["taller than the view, above it", { top: -500, bottom: 500 }, -600],
  ])("an item %s", (_, item, delta) => {
    expect(leastScrollDelta(view, item)).toBe(delta);
  });
});
