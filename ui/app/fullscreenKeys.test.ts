// F11 toggles fullscreen, Escape leaves it; other keys and F11 with a command key do nothing.
import { describe, expect, it, vi } from "vitest";
import { handleFullscreenKey } from "./fullscreenKeys";

describe("handleFullscreenKey", () => {
  it.each([
    [{ key: "F11" }, "toggle", true],
    [{ key: "F11", shiftKey: true }, "toggle", true],
    [{ key: "Escape" }, "leave", false],
    [{ key: "F11", ctrlKey: true }, null, false],
    [{ key: "F11", altKey: true }, null, false],
    [{ key: "f" }, null, false],
  ] as const)("%j asks to %s", (init, action, prevented) => {
    const window = { toggle: vi.fn(async () => {}), leave: vi.fn(async () => {}) };
    const event = new KeyboardEvent("keydown", { ...init, cancelable: true });
    expect(handleFullscreenKey(event, window)).toBe(action !== null);
    expect(window.toggle).toHaveBeenCalledTimes(action === "toggle" ? 1 : 0);
    expect(window.leave).toHaveBeenCalledTimes(action === "leave" ? 1 : 0);
    // Escape's other duties still see it: only F11's default is suppressed.
    expect(event.defaultPrevented).toBe(prevented);
  });
});
