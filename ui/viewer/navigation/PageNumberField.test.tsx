import { describe, expect, it, vi } from "vitest";
import { click, fire, mount, pressKey } from "../../chrome/testing/mount";
import { PageNumberField, typedPage } from "./PageNumberField";

describe("typedPage", () => {
  it.each([
    ["7", 7],
    [" 12 ", 12],
    ["0", 1],
    ["-3", 1],
    ["999", 40],
    ["5th", 5],
    ["", null],
    ["abc", null],
  ])("reads %j as %s in a 40-page document", (text, page) => {
    expect(typedPage(text, 40)).toBe(page);
  });
});

function field(onGo = vi.fn()) {
  const { container } = mount(<PageNumberField current={3} count={40} onGo={onGo} />);
  click(container.querySelector("button.page-indicator")!);
  const input = container.querySelector<HTMLInputElement>("input.page-number-input")!;
  return { container, input, onGo };
}

describe("PageNumberField", () => {
  it("turns into a field holding the current page, focused and selected", () => {
    const { input } = field();
    expect(input.value).toBe("3");
    expect(document.activeElement).toBe(input);
  });

  it("goes to the typed page on Enter, clamped, and shows the indicator again", () => {
    const { container, input, onGo } = field();
    input.value = "120";
    pressKey(input, "Enter");
    expect(onGo).toHaveBeenCalledWith(40);
    expect(container.querySelector("input")).toBeNull();
    expect(container.textContent).toBe("3 / 40");
  });

  it.each([
    ["Escape", (input: HTMLInputElement) => pressKey(input, "Escape")],
    ["leaving the field", (input: HTMLInputElement) => fire(input, new FocusEvent("blur"))],
  ])("goes nowhere on %s", (_, leave) => {
    const { container, input, onGo } = field();
    input.value = "9";
    leave(input);
    expect(onGo).not.toHaveBeenCalled();
    expect(container.querySelector("input")).toBeNull();
  });

  it("keeps Escape from reaching the window's own Escape", () => {
    const windowEscape = vi.fn();
    window.addEventListener("keydown", windowEscape);
    const { input } = field();
    pressKey(input, "Escape");
    window.removeEventListener("keydown", windowEscape);
    expect(windowEscape).not.toHaveBeenCalled();
  });

  it("goes nowhere when the text holds no number", () => {
    const { input, onGo } = field();
    input.value = "twelve";
    pressKey(input, "Enter");
    expect(onGo).not.toHaveBeenCalled();
  });
});
