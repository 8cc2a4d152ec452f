// Card offsets and the window of drawn cards, from measured and estimated heights.
import { describe, expect, it } from "vitest";
import { cardOffsets, cardWindow, estimatedHeight } from "./cardWindow";

const ids = ["a", "b", "c", "d", "e", "f"];

describe("card offsets", () => {
  it("uses a measured height where there is one and the estimate elsewhere", () => {
    const offsets = cardOffsets(ids, new Map([["b", 50], ["e", 10]]), 100);
    expect([...offsets]).toEqual([0, 100, 150, 250, 350, 360, 460]);
  });

  it("estimates from the mean of the measured cards, or the fallback before any", () => {
    expect(estimatedHeight(new Map(), 96)).toBe(96);
    expect(estimatedHeight(new Map([["a", 60], ["b", 140]]), 96)).toBe(100);
  });
});

describe("the window of drawn cards", () => {
  // Six cards of 100: card i spans [100i, 100i + 100].
  const offsets = cardOffsets(ids, new Map(), 100);

  it.each([
    { case: "the top of the list", top: 0, height: 150, margin: 0, window: { first: 0, end: 2 } },
    { case: "a view starting on a card's edge leaves the card above out", top: 200, height: 100, margin: 0, window: { first: 2, end: 4 } },
    { case: "the margin draws neighbours", top: 250, height: 50, margin: 100, window: { first: 1, end: 5 } },
    { case: "the end of the list", top: 500, height: 300, margin: 200, window: { first: 3, end: 6 } },
    { case: "scrolled past the end (the list shrank)", top: 5000, height: 300, margin: 0, window: { first: 6, end: 6 } },
  ])("$case", ({ top, height, margin, window }) => {
    expect(cardWindow(offsets, top, height, margin)).toEqual(window);
  });

  it("is empty for an empty list", () => {
    expect(cardWindow(cardOffsets([], new Map(), 100), 0, 500, 100)).toEqual({ first: 0, end: 0 });
  });
});
