import { describe, expect, it } from "vitest";
import { NavigationHistory } from "./navigationHistory";

const at = (page: number) => ({ page, y: 0.25 });

describe("NavigationHistory", () => {
  it("walks back through the jumps and forward again", () => {
    const history = new NavigationHistory();
    history.record(at(1)); // 1 → 40
    history.record(at(40)); // 40 → 7
    expect(history.back(at(7))).toEqual(at(40));
    expect(history.back(at(40))).toEqual(at(1));
    expect(history.back(at(1))).toBeNull();
    expect(history.forward(at(1))).toEqual(at(40));
    expect(history.forward(at(40))).toEqual(at(7));
    expect(history.forward(at(7))).toBeNull();
  });

  it("drops the way forward when a new jump is made after going back", () => {
    const history = new NavigationHistory();
    history.record(at(1));
    expect(history.back(at(9))).toEqual(at(1));
    history.record(at(1)); // 1 → 20 instead of 9
    expect(history.forward(at(20))).toBeNull();
    expect(history.back(at(20))).toEqual(at(1));
  });

  it("keeps the latest hundred places and forgets the oldest", () => {
    const history = new NavigationHistory();
    for (let page = 1; page <= 130; page++) history.record(at(page));
    const pages: number[] = [];
    for (let place = history.back(at(131)); place; place = history.back(place)) pages.push(place.page);
    expect(pages).toHaveLength(100);
    expect(pages.at(0)).toBe(130);
    expect(pages.at(-1)).toBe(31);
  });
});
