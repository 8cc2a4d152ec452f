import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HighlightGesture, type HighlightSurface } from "./highlightGesture";

// A page whose text layer has one run per line. Each character is 8 px wide and
// each line 12 px tall, 20 px apart; the frame is 800 × 1000 px at the origin.
const lines = ["Lorem ipsum dolor,", "sit amet, consectetur", "adipiscing elit sed"];
const charWidth = 8;
const left = 50;
const lineTop = (line: number) => 100 + line * 20;

type CaretDoc = { caretRangeFromPoint?: (x: number, y: number) => Range | null };
const caretDoc = () => document as unknown as CaretDoc;

let surface: HighlightSurface;
let logs: string[];

function runText(line: number): Text {
  return surface.textLayer.querySelectorAll("span")[line].firstChild as Text;
}

function pointAt(line: number, char: number) {
  return { clientX: left + char * charWidth + 1, clientY: lineTop(line) + 6 };
}

function pointer(type: string, at: { clientX: number; clientY: number }, target: EventTarget, button = 0) {
  const event = new PointerEvent(type, { ...at, button, pointerId: 7, bubbles: true, cancelable: true });
  Object.defineProperty(event, "target", { value: target });
  return event;
}

beforeEach(() => {
  const frame = document.createElement("div");
  const textLayer = document.createElement("div");
  for (const line of lines) {
    const span = document.createElement("span");
    span.textContent = line;
    textLayer.append(span, document.createElement("br"));
  }
  frame.append(textLayer);
  document.body.append(frame);
  surface = { frame, textLayer };
  frame.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 800, height: 1000 });
  const captured = new Set<number>();
  frame.setPointerCapture = (id) => void captured.add(id);
  frame.hasPointerCapture = (id) => captured.has(id);
  frame.releasePointerCapture = (id) => void captured.delete(id);

  caretDoc().caretRangeFromPoint = (x, y) => {
    const line = Math.floor((y - 100) / 20);
    if (line < 0 || line >= lines.length || y - lineTop(line) > 12) return null;
    const range = document.createRange();
    range.setStart(runText(line), Math.min(lines[line].length, Math.max(0, Math.round((x - left) / charWidth))));
    return range;
  };
  // The platform gives one rectangle per selected text fragment and one per
  // wholly selected element.
  vi.spyOn(Range.prototype, "getClientRects").mockImplementation(function (this: Range) {
    const rects: DOMRect[] = [];
    lines.forEach((text, line) => {
      const node = runText(line);
      if (!this.intersectsNode(node)) return;
      const start = node === this.startContainer ? this.startOffset : 0;
      const end = node === this.endContainer ? this.endOffset : text.length;
      rects.push(DOMRect.fromRect({ x: left + start * charWidth, y: lineTop(line), width: (end - start) * charWidth, height: 12 }));
      if (start === 0 && end === text.length) {
        rects.push(DOMRect.fromRect({ x: left, y: lineTop(line) - 1, width: text.length * charWidth, height: 14 }));
      }
    });
    rects.push(DOMRect.fromRect({ x: 0, y: 0, width: 0, height: 12 }));
    return rects as unknown as DOMRectList;
  });
  logs = [];
  vi.spyOn(console, "debug").mockImplementation((...args: unknown[]) => void logs.push(String(args[0])));
});

afterEach(() => {
  vi.restoreAllMocks();
  delete caretDoc().caretRangeFromPoint;
  document.getSelection()?.removeAllRanges();
  document.body.replaceChildren();
});

describe("HighlightGesture", () => {
  it("a press in a word followed by a comma and a release keeps the word with its comma on one line", () => {
    const gesture = new HighlightGesture();
    const down = pointer("pointerdown", pointAt(0, 14), runText(0).parentElement!);
    gesture.press(down, surface);
    expect(down.defaultPrevented).toBe(true);
    expect(surface.frame.hasPointerCapture(7)).toBe(true);
    expect(document.getSelection()!.toString()).toBe("dolor,");
    expect(logs).toContain('[kest] highlight anchor word: "dolor,"');

    const result = gesture.release(pointer("pointerup", pointAt(0, 14), surface.frame), surface);
    expect(result?.selectedText).toBe("dolor,");
    expect(result?.rects).toHaveLength(1);
    expect(result!.rects[0].x).toBeCloseTo((left + 12 * charWidth) / 800);
    expect(result!.rects[0].width).toBeCloseTo((6 * charWidth) / 800);
    expect(surface.frame.hasPointerCapture(7)).toBe(false);
    expect(document.getSelection()!.rangeCount).toBe(0);
    expect(gesture.selecting).toBe(false);
  });

  it("a drag from the third line up to the first selects whole words and gives one rectangle per line", () => {
    const gesture = new HighlightGesture();
    gesture.press(pointer("pointerdown", pointAt(2, 13), runText(2).parentElement!), surface);
    gesture.drag(pointer("pointermove", pointAt(1, 6), surface.frame), surface);
    expect(document.getSelection()!.toString()).toBe("amet, consecteturadipiscing elit");
    gesture.drag(pointer("pointermove", pointAt(0, 8), surface.frame), surface);
    // Off the text: the selection stays at the last word reached.
    gesture.drag(pointer("pointermove", { clientX: 400, clientY: 40 }, surface.frame), surface);

    const result = gesture.release(pointer("pointerup", pointAt(0, 8), surface.frame), surface)!;
    // No separator is invented at line ends.
    expect(result.selectedText).toBe("ipsum dolor,sit amet, consecteturadipiscing elit");
    expect(result.rects.map((r) => Math.round(r.y * 1000))).toEqual([100, 119, 140]);
  });

  it("a cancel ends the gesture like a release", () => {
    const gesture = new HighlightGesture();
    gesture.press(pointer("pointerdown", pointAt(1, 0), runText(1).parentElement!), surface);
    const result = gesture.release(pointer("pointercancel", pointAt(1, 0), surface.frame), surface);
    expect(result?.selectedText).toBe("sit");
  });

  it("ignores presses with another button, outside the text layer, or between words", () => {
    const gesture = new HighlightGesture();
    const secondary = pointer("pointerdown", pointAt(0, 2), runText(0).parentElement!, 2);
    gesture.press(secondary, surface);
    expect(secondary.defaultPrevented).toBe(false);
    expect(logs).toEqual([]);

    const hitArea = document.createElement("div");
    surface.frame.append(hitArea);
    gesture.press(pointer("pointerdown", pointAt(0, 2), hitArea), surface);
    expect(logs).toEqual(["[kest] highlight click: target outside text layer"]);

    const between = pointer("pointerdown", { clientX: left + 5 * charWidth + 1, clientY: lineTop(0) + 6 }, runText(0).parentElement!);
    caretDoc().caretRangeFromPoint = () => null;
    gesture.press(between, surface);
    expect(between.defaultPrevented).toBe(false);
    expect(logs.at(-1)).toBe("[kest] highlight click: no word at point");

    expect(gesture.selecting).toBe(false);
    expect(gesture.release(pointer("pointerup", pointAt(0, 2), surface.frame), surface)).toBeNull();
    expect(surface.frame.hasPointerCapture(7)).toBe(false);
  });

  it("abandoned mid-drag (the tool changed), it drops the capture and selection and the release gives nothing", () => {
    const gesture = new HighlightGesture();
    gesture.press(pointer("pointerdown", pointAt(0, 2), runText(0).parentElement!), surface);
    gesture.drag(pointer("pointermove", pointAt(1, 1), surface.frame), surface);
    gesture.abandon(surface.frame);
    expect(gesture.selecting).toBe(false);
    expect(surface.frame.hasPointerCapture(7)).toBe(false);
    expect(document.getSelection()!.rangeCount).toBe(0);
    gesture.drag(pointer("pointermove", pointAt(2, 1), surface.frame), surface);
    expect(gesture.release(pointer("pointerup", pointAt(2, 1), surface.frame), surface)).toBeNull();
  });

  it("a selection of only whitespace-thin rectangles creates nothing", () => {
    const gesture = new HighlightGesture();
    gesture.press(pointer("pointerdown", pointAt(0, 2), runText(0).parentElement!), surface);
    vi.mocked(Range.prototype.getClientRects).mockReturnValue([DOMRect.fromRect({ x: 0, y: 0, width: 1, height: 12 })] as unknown as DOMRectList);
    expect(gesture.release(pointer("pointerup", pointAt(0, 2), surface.frame), surface)).toBeNull();
    expect(document.getSelection()!.rangeCount).toBe(0);
  });

  describe("where the caret hit test names a run lines away from the point", () => {
    // WebKit answers a caret for a point in the blank between two lines, and may
    // place it in a line above: here every point in a gap lands in the first run.
    beforeEach(() => {
      const honest = caretDoc().caretRangeFromPoint!;
      caretDoc().caretRangeFromPoint = (x, y) => {
        const answer = honest(x, y);
        if (answer) return answer;
        const range = document.createRange();
        range.setStart(runText(0), 2);
        return range;
      };
    });

    const gap = (below: number) => ({ clientX: left + 15 * charWidth, clientY: lineTop(below) + 16 });

    it.each([
      ["within the tolerance past a word's end", { clientX: left + 9 * charWidth + 2, clientY: lineTop(1) + 6 }, "sit amet,"],
      ["in the blank below the line", gap(1), "sit"],
      ["in the blank beside the line's end", { clientX: left + 30 * charWidth, clientY: lineTop(1) + 6 }, "sit"],
    ])("a drag that ends %s keeps to words it passed over", (_, end, expected) => {
      const gesture = new HighlightGesture();
      gesture.press(pointer("pointerdown", pointAt(1, 1), runText(1).parentElement!), surface);
      gesture.drag(pointer("pointermove", end, surface.frame), surface);
      expect(document.getSelection()!.toString()).toBe(expected);
      expect(gesture.release(pointer("pointerup", end, surface.frame), surface)?.selectedText).toBe(expected);
    });

    it("a press in the blank between lines starts nothing", () => {
      const gesture = new HighlightGesture();
      const down = pointer("pointerdown", gap(0), surface.textLayer);
      gesture.press(down, surface);
      expect(gesture.selecting).toBe(false);
      expect(down.defaultPrevented).toBe(false);
      expect(logs.at(-1)).toBe("[kest] highlight click: no word at point");
    });
  });
});
