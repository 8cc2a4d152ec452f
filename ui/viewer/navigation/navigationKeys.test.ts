import { describe, expect, it } from "vitest";
import { navigationCommandFor } from "./navigationKeys";

function keyOn(tag: string, key: string, init: KeyboardEventInit = {}, editable = false) {
  const target = document.createElement(tag);
  if (editable) target.contentEditable = "true";
  document.body.append(target);
  const event = new KeyboardEvent("keydown", { key, bubbles: true, ...init });
  let command: ReturnType<typeof navigationCommandFor> = null;
  target.addEventListener("keydown", (e) => (command = navigationCommandFor(e)));
  target.dispatchEvent(event);
  target.remove();
  return command;
}

describe("navigationCommandFor", () => {
  it.each([
    ["PageDown", {}, "screenDown"],
    ["PageUp", {}, "screenUp"],
    [" ", {}, "screenDown"],
    [" ", { shiftKey: true }, "screenUp"],
    ["Home", {}, "firstPage"],
    ["End", {}, "lastPage"],
    ["ArrowLeft", { altKey: true }, "back"],
    ["ArrowRight", { altKey: true }, "forward"],
    ["O", { ctrlKey: true, shiftKey: true }, "toggleOutline"],
    ["o", { ctrlKey: true, shiftKey: true }, "toggleOutline"],
    // Kept for others: the plain arrows scroll, Ctrl+O opens a file, Ctrl+End and Shift+End select.
    ["ArrowLeft", {}, null],
    ["o", { ctrlKey: true }, null],
    ["End", { ctrlKey: true }, null],
    ["End", { shiftKey: true }, null],
    ["PageDown", { altKey: true }, null],
    ["ArrowLeft", { altKey: true, shiftKey: true }, null],
    ["h", {}, null],
  ])("%j with %j on the page gives %s", (key, init, expected) => {
    expect(keyOn("div", key, init)).toBe(expected);
  });

  it.each([
    ["input", false],
    ["textarea", false],
    ["select", false],
    ["div", true],
  ])("leaves every reading key to a text field (%s, editable %s)", (tag, editable) => {
    for (const [key, init] of [["PageDown", {}], [" ", {}], ["End", {}], ["ArrowLeft", { altKey: true }]] as const) {
      expect(keyOn(tag, key, init, editable)).toBeNull();
    }
    expect(keyOn(tag, "O", { ctrlKey: true, shiftKey: true }, editable)).toBe("toggleOutline");
  });

  it("lets Space press a focused button or link, while Page Down still pages", () => {
    expect(keyOn("button", " ")).toBeNull();
    expect(keyOn("a", " ")).toBeNull();
    expect(keyOn("button", "PageDown")).toBe("screenDown");
  });
});
