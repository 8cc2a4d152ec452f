// The shortcut texts: Apple's symbols on Apple's platform, key names elsewhere.
import { describe, expect, it } from "vitest";
import { commandShortcut, isApplePlatform } from "./keyNames";

describe("key names", () => {
  it.each([
    ["MacIntel", true],
    ["iPad", true],
    ["Linux x86_64", false],
    ["Win32", false],
    ["", false],
  ])("platform %j is Apple's: %s", (platform, apple) => {
    expect(isApplePlatform(platform)).toBe(apple);
  });

  it.each([
    ["O", {}, true, "⌘O"],
    ["Z", {}, true, "⌘Z"],
    ["Z", { shift: true }, true, "⌘⇧Z"],
    ["O", {}, false, "Ctrl+O"],
    ["Z", {}, false, "Ctrl+Z"],
    ["Z", { shift: true }, false, "Ctrl+Shift+Z"],
  ])("%s %j on Apple %s reads %s", (key, options, apple, text) => {
    expect(commandShortcut(key, options, apple)).toBe(text);
  });
});
