// The welcome screen: its texts, its one action, and the hint in the platform's key names.
import { describe, expect, it, vi } from "vitest";
import { WelcomeScreen } from "./WelcomeScreen";
import { click, mount } from "./testing/mount";

describe("WelcomeScreen", () => {
  it.each([
    ["Linux x86_64", "Ctrl+O · drag & drop"],
    ["MacIntel", "⌘O · drag & drop"],
  ])("on %s names the product and opens a file from its one button", (platform, hint) => {
    const onPlatform = vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
    const onOpen = vi.fn();
    const { container } = mount(<WelcomeScreen onOpen={onOpen} />);
    const texts = [...container.querySelectorAll(".welcome > *")].map((element) => element.textContent);
    expect(texts).toEqual(["Kest", "PDF · Image · Highlight · Draw · Region", "Open a file", hint]);

    click(container.querySelector(".welcome .btn")!);
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect(onOpen).toHaveBeenCalledWith();
    onPlatform.mockRestore();
  });
});
