// The welcome screen: its texts and its one action.
import { describe, expect, it, vi } from "vitest";
import { WelcomeScreen } from "./WelcomeScreen";
import { click, mount } from "./testing/mount";

describe("WelcomeScreen", () => {
  it("names the product and opens a file from its one button", () => {
    const onOpen = vi.fn();
    const { container } = mount(<WelcomeScreen onOpen={onOpen} />);
    const texts = [...container.querySelectorAll(".welcome > *")].map((element) => element.textContent);
    expect(texts).toEqual(["Kest", "PDF · Image · Highlight · Draw · Region", "Open a file", "⌘O · drag & drop"]);

    click(container.querySelector(".welcome .btn")!);
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect(onOpen).toHaveBeenCalledWith();
  });
});
