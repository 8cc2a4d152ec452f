import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { caretRangeAt } from "./caretRangeAt";
import { joinRanges } from "./joinRanges";
import { snapWordAt } from "./snapWordAt";

type CaretDoc = {
  caretRangeFromPoint?: (x: number, y: number) => Range | null;
  caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
};
const caretDoc = () => document as unknown as CaretDoc;

function textLayer(...runs: string[]): HTMLElement {
  const layer = document.createElement("div");
  for (const run of runs) {
    const span = document.createElement("span");
    span.textContent = run;
    layer.append(span, document.createElement("br"));
  }
  document.body.append(layer);
  return layer;
}

function text(layer: Element, run: number): Text {
  return layer.querySelectorAll("span")[run].firstChild as Text;
}

/** Makes the document's caret land at `node`/`offset` whatever the point. */
function caretAt(node: Node, offset: number) {
  caretDoc().caretRangeFromPoint = () => {
    const range = document.createRange();
    range.setStart(node, offset);
    return range;
  };
}

beforeEach(() => {
  // Every word lies under the point (0, 0) unless a test says otherwise.
  vi.spyOn(Range.prototype, "getClientRects").mockReturnValue([
    DOMRect.fromRect({ x: 0, y: 0, width: 40, height: 12 }),
  ] as unknown as DOMRectList);
});

afterEach(() => {
  vi.restoreAllMocks();
  delete caretDoc().caretRangeFromPoint;
  delete caretDoc().caretPositionFromPoint;
  document.body.replaceChildren();
});

describe("caretRangeAt", () => {
  it("falls back to the caret position facility, and to none without either", () => {
    const layer = textLayer("hello");
    expect(caretRangeAt(1, 1)).toBeNull();
    caretDoc().caretPositionFromPoint = () => ({ offsetNode: text(layer, 0), offset: 2 });
    const range = caretRangeAt(1, 1)!;
    expect([range.startContainer, range.startOffset, range.collapsed]).toEqual([text(layer, 0), 2, true]);
    caretDoc().caretPositionFromPoint = () => null;
    expect(caretRangeAt(1, 1)).toBeNull();
  });
});

describe("snapWordAt", () => {
  it.each([
    ["inside a word followed by a comma", "Lorem ipsum, dolor", 8, "ipsum,"],
    ["right after the word's last character", "Lorem ipsum", 5, "Lorem"],
    ["right before the word's first character", "Lorem ipsum", 6, "ipsum"],
    ["between two spaces", "Lorem  ipsum", 6, null],
    ["after a no-break space", "Lorem\u00a0ipsum", 6, "ipsum"],
    ["at the end of a run that ends in a space", "Lorem ", 6, null],
  ])("%s", (_, run, offset, expected) => {
    const layer = textLayer(run);
    caretAt(text(layer, 0), offset);
    expect(snapWordAt(0, 0, layer)?.toString() ?? null).toBe(expected);
  });

  it("never crosses into the next run", () => {
    const layer = textLayer("Lor", "em ipsum");
    caretAt(text(layer, 0), 2);
    expect(snapWordAt(0, 0, layer)?.toString()).toBe("Lor");
  });

  it("finds nothing outside the text layer, on an element or in an empty run", () => {
    const layer = textLayer("inside");
    const outside = document.createElement("p");
    outside.textContent = "outside";
    document.body.append(outside);
    caretAt(outside.firstChild!, 2);
    expect(snapWordAt(0, 0, layer)).toBeNull();
    caretAt(layer, 0);
    expect(snapWordAt(0, 0, layer)).toBeNull();
    const empty = document.createTextNode("");
    layer.querySelector("span")!.append(empty);
    caretAt(empty, 0);
    expect(snapWordAt(0, 0, layer)).toBeNull();
  });

  it.each([
    ["inside the box", 20, 6, true],
    ["within the tolerance past its right edge", 43, 6, true],
    ["within the tolerance below it", 20, 15, true],
    ["just beyond the tolerance below it", 20, 15.5, false],
    ["beyond the tolerance left of it", -3.5, 6, false],
  ])("takes the word only when the point lies on its own box: %s", (_, x, y, found) => {
    const layer = textLayer("Lorem ipsum");
    caretAt(text(layer, 0), 2);
    expect(snapWordAt(x, y, layer)?.toString() ?? null).toBe(found ? "Lorem" : null);
  });

  it("finds nothing where the platform has no caret hit testing", () => {
    const layer = textLayer("word");
    expect(snapWordAt(0, 0, layer)).toBeNull();
  });
});

describe("joinRanges", () => {
  function wordRange(node: Text, start: number, end: number): Range {
    const range = document.createRange();
    range.setStart(node, start);
    range.setEnd(node, end);
    return range;
  }

  it.each([
    ["forwards across runs", [0, 0, 3], [2, 5, 9], "one two" + "two three" + "four five"],
    ["backwards across runs", [2, 5, 9], [0, 4, 7], "two" + "two three" + "four five"],
    ["back to the anchor itself", [1, 4, 9], [1, 4, 9], "three"],
    ["within one run, backwards", [1, 4, 9], [1, 0, 3], "two three"],
  ] as const)("%s", (_, [aRun, aStart, aEnd], [wRun, wStart, wEnd], expected) => {
    const layer = textLayer("one two", "two three", "four five");
    const anchor = wordRange(text(layer, aRun), aStart, aEnd);
    const word = wordRange(text(layer, wRun), wStart, wEnd);
    expect(joinRanges(anchor, word).toString()).toBe(expected);
    expect(anchor.toString()).toBe(text(layer, aRun).data.slice(aStart, aEnd));
  });
});
