import { expect, it } from "vitest";
import { textUnder, type PlacedText } from "./textUnder";

const line = (text: string, y: number, x = 0.1, width = 0.5): PlacedText => ({ text, box: { x, y, width, height: 0.02 } });

it("takes the characters each rectangle covers, line by line, joined by spaces", () => {
  const items = [line("The quick brown", 0.1), line("fox jumps", 0.2), line("elsewhere", 0.5)];
  const cases: [number, number, number, string][] = [
    // x, width, y of one rectangle on a line, and what it reads
    [0.1, 0.5, 0.1, "The quick brown"],
    [0.1 + (4 / 15) * 0.5, (5 / 15) * 0.5, 0.1, "quick"],
    [0.7, 0.1, 0.1, ""],
  ];
  for (const [x, width, y, expected] of cases) {
    expect(textUnder([{ x, y: y - 0.005, width, height: 0.03 }], items)).toBe(expected);
  }
  const twoLines = [
    { x: 0.1, y: 0.095, width: 0.5, height: 0.03 },
    { x: 0.1, y: 0.195, width: 0.5, height: 0.03 },
  ];
  expect(textUnder(twoLines, items)).toBe("The quick brown fox jumps");
});
