// The toolbar as a view of its inputs: what it shows, what it marks as chosen, the popover, ⌘F and the window drag.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { startDragging, toggleMaximize } from "../host";
import { Toolbar, type ToolbarProps } from "./Toolbar";
import { click, fire, mount, pressKey } from "./testing/mount";

vi.mock("../host", () => ({
  startDragging: vi.fn(() => Promise.resolve()),
  toggleMaximize: vi.fn(() => Promise.resolve()),
}));

beforeEach(() => vi.clearAllMocks());

function inputs(overrides: Partial<ToolbarProps> = {}): ToolbarProps {
  return {
    hasFile: true,
    fileType: "pdf",
    tool: "highlight",
    onToolChange: vi.fn(),
    color: "#E8A547",
    onColorChange: vi.fn(),
    brushIndex: 1,
    onBrushChange: vi.fn(),
    opacityIndex: 1,
    onOpacityChange: vi.fn(),
    searchQuery: "",
    onSearchChange: vi.fn(),
    onOpenFile: vi.fn(),
    onExportPdf: vi.fn(),
    onExportNotes: vi.fn(),
    canExportPdf: true,
    canExportNotes: true,
    canUndo: true,
    canRedo: true,
    onUndo: vi.fn(),
    onRedo: vi.fn(),
    themeMode: "system",
    onCycleTheme: vi.fn(),
    onAbout: vi.fn(),
    ...overrides,
  };
}

function show(overrides: Partial<ToolbarProps> = {}) {
  const props = inputs(overrides);
  const view = mount(<Toolbar {...props} />);
  const bar = view.container.querySelector(".toolbar") as HTMLElement;
  const all = (selector: string) => [...bar.querySelectorAll<HTMLElement>(selector)];
  const one = (selector: string) => bar.querySelector<HTMLElement>(selector);
  const byText = (text: string) => all("button").find((button) => button.textContent === text)!;
  return { props, bar, all, one, byText, rerender: (next: Partial<ToolbarProps>) => view.rerender(<Toolbar {...props} {...next} />) };
}

const press = (target: Element, init: MouseEventInit = {}) =>
  fire(target, new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, detail: 1, ...init }));
const pointerDown = (target: Element) =>
  fire(target, new PointerEvent("pointerdown", { bubbles: true, cancelable: true, button: 0 }));

describe("what the bar shows", () => {
  it("shows only the title, Open, the spacer and the theme toggle with no document", () => {
    const { bar } = show({ hasFile: false, fileType: undefined, canExportPdf: true, canExportNotes: true });
    expect([...bar.children].map((child) => [child.className, child.textContent])).toEqual([
      ["toolbar-title", "Kest"],
      ["btn btn-ghost", "Open"],
      ["toolbar-spacer", ""],
      ["theme-toggle", "◐"],
    ]);
  });

  it("shows every group in order with a document open, the tools in one sideways-scrolling row and the search field outside it", () => {
    const { bar, one } = show({ tool: "draw" });
    expect([...bar.children].map((child) => child.className)).toEqual([
      "toolbar-title",
      "btn btn-ghost",
      "toolbar-tools",
      "search",
      "toolbar-spacer",
      "btn btn-ghost",
      "btn btn-ghost",
      "theme-toggle",
    ]);
    expect([...one(".toolbar-tools-row")!.children].map((child) => child.className)).toEqual([
      "undo-group",
      "segmented",
      "palette",
      "brushes",
      "opacities",
    ]);
  });

  it.each([
    ["pdf", ["Highlight", "Draw", "Region", "Erase"]],
    ["image", ["Draw", "Region", "Erase"]],
    [null, ["Highlight", "Draw", "Region", "Erase"]],
  ] as const)("offers these tools for a %s document", (fileType, tools) => {
    const { all } = show({ fileType });
    expect(all(".segmented button").map((button) => button.textContent)).toEqual(tools);
  });

  it("shows the brush sizes only while Draw is the tool, the opacities always", () => {
    const { one, rerender } = show({ tool: "draw" });
    expect(one(".brushes")).not.toBeNull();
    for (const tool of ["highlight", "region", "erase"] as const) {
      rerender({ tool });
      expect(one(".brushes")).toBeNull();
      expect(one(".opacities")).not.toBeNull();
    }
  });

  it.each([
    [true, true, ["Export PDF", "Export Notes"]],
    [false, true, ["Export Notes"]],
    [false, false, []],
  ])("export PDF %s, notes %s: shows %j", (canExportPdf, canExportNotes, shown) => {
    const { all } = show({ canExportPdf, canExportNotes });
    expect(all(".btn").map((button) => button.textContent).filter((text) => text !== "Open")).toEqual(shown);
  });

  it.each([
    ["Linux x86_64", ["Undo (Ctrl+Z)", "Redo (Ctrl+Shift+Z)"]],
    ["MacIntel", ["Undo (⌘Z)", "Redo (⌘⇧Z)"]],
  ])("names the history shortcuts as %s names them", (platform, titles) => {
    const onPlatform = vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
    const { all } = show({});
    expect(all(".icon-btn").map((button) => button.title)).toEqual(titles);
    onPlatform.mockRestore();
  });

  it("labels its controls for tooltips and assistive technology", () => {
    const { all, one } = show({ tool: "draw" });
    const described = (selector: string) => all(selector).map((element) => [element.title, element.getAttribute("aria-label")]);
    expect(one(".toolbar-title")!.title).toBe("About Kest");
    expect(described(".icon-btn").map(([, label]) => label)).toEqual(["Undo", "Redo"]);
    expect(all(".segmented button").map((button) => button.title)).toEqual([
      "Mark words on the page (H)",
      "Freehand draw (D)",
      "Drag to mark a region (R)",
      "Click an annotation to remove it (E)",
    ]);
    expect(one(".segmented")!.getAttribute("aria-label")).toBe("Tool");
    expect(one(".palette")!.getAttribute("aria-label")).toBe("Color");
    expect(described(".palette > .swatch").map(([title]) => title)).toEqual(["Amber", "Olive", "Rose", "Sage", "Slate", "Lavender"]);
    expect(described(".palette-toggle")).toEqual([["More highlighter colors", "More highlighter colors"]]);
    expect(described(".brush-dot")).toEqual(["S", "M", "L", "XL"].map((label) => [`Brush ${label}`, `Brush ${label}`]));
    expect(described(".opacity-dot")).toEqual([
      ["Opacity F · 25%", "Opacity F"],
      ["Opacity L · 50%", "Opacity L"],
      ["Opacity M · 70%", "Opacity M"],
      ["Opacity H · 92%", "Opacity H"],
    ]);
    expect(one(".search input")!.getAttribute("placeholder")).toBe("Search notes…");
    expect(one(".search-glyph")!.getAttribute("aria-hidden")).toBe("true");
    expect(described(".theme-toggle")).toEqual([["Theme: system", "Cycle theme"]]);
  });

  it.each([
    ["light", "☀"],
    ["dark", "☾"],
    ["system", "◐"],
    ["sepia", "◐"],
  ])("shows the theme %s as %s", (themeMode, glyph) => {
    const { one } = show({ themeMode });
    expect(one(".theme-toggle")!.textContent).toBe(glyph);
    expect(one(".theme-toggle")!.title).toBe(`Theme: ${themeMode}`);
  });

  it("sizes the brush discs 3, 6, 9 and 12 px and fills the opacity discs with the mark colour", () => {
    const { all } = show({ tool: "draw", color: "#40C4FF" });
    expect(all(".brush-dot > span").map((disc) => disc.style.width)).toEqual(["3px", "6px", "9px", "12px"]);
    expect(all(".opacity-dot > span").map((disc) => disc.style.opacity)).toEqual(["0.25", "0.5", "0.7", "0.92"]);
    expect(all(".opacity-dot > span").every((disc) => disc.style.backgroundColor !== "")).toBe(true);
  });
});

describe("which element is marked as chosen", () => {
  const activeOf = (all: (selector: string) => HTMLElement[], selector: string) =>
    all(selector).filter((element) => element.classList.contains("active"));

  it("marks the current tool, brush and opacity, and nothing else", () => {
    const { all } = show({ tool: "draw", brushIndex: 3, opacityIndex: 0 });
    expect(activeOf(all, ".segmented button").map((button) => button.textContent)).toEqual(["Draw"]);
    expect(all(".segmented button:not(.active)").every((button) => button.className === "")).toBe(true);
    expect(activeOf(all, ".brush-dot").map((dot) => dot.title)).toEqual(["Brush XL"]);
    expect(activeOf(all, ".opacity-dot").map((dot) => dot.title)).toEqual(["Opacity F · 25%"]);
  });

  it.each([
    ["#8B9A4F", ["Olive"], false],
    ["#8b9a4f", [], false],
    ["#FF5252", [], true],
    ["#ff5252", [], true],
    ["teal", [], false],
  ])("colour %s marks swatches %j; the toggle's marker: %s", (color, marked, inBright) => {
    const { all, one } = show({ color });
    expect(activeOf(all, ".palette > .swatch").map((swatch) => swatch.title)).toEqual(marked);
    expect(one(".palette-toggle")!.classList.contains("in-bright")).toBe(inBright);
  });

  it("marks a bright swatch only on an exact match", () => {
    const exact = show({ color: "#FF5252" });
    click(exact.one(".palette-toggle")!);
    expect(activeOf(exact.all, ".swatch-bright").map((swatch) => swatch.title)).toEqual(["Red"]);

    const otherCase = show({ color: "#ff5252" });
    click(otherCase.one(".palette-toggle")!);
    expect(activeOf(otherCase.all, ".swatch-bright")).toEqual([]);
  });
});

describe("the bright-colour popover", () => {
  it("opens and closes from its toggle, which reports its state", () => {
    const { one } = show();
    const toggle = one(".palette-toggle")!;
    expect(one(".bright-palette")).toBeNull();
    expect(toggle.getAttribute("aria-expanded")).toBe("false");

    click(toggle);
    expect(one(".bright-palette")!.getAttribute("role")).toBe("menu");
    expect(toggle.classList.contains("open")).toBe(true);
    expect(toggle.getAttribute("aria-expanded")).toBe("true");

    pointerDown(toggle);
    click(toggle);
    expect(one(".bright-palette")).toBeNull();
    expect(toggle.classList.contains("open")).toBe(false);
  });

  it("stays open for a muted swatch and closes after a bright one", () => {
    const { props, all, one } = show();
    click(one(".palette-toggle")!);
    const muted = all(".palette > .swatch")[2]!;
    pointerDown(muted);
    click(muted);
    expect(props.onColorChange).toHaveBeenLastCalledWith("#C97B7B");
    expect(one(".bright-palette")).not.toBeNull();

    const blue = all(".swatch-bright").find((swatch) => swatch.title === "Blue")!;
    pointerDown(blue);
    click(blue);
    expect(props.onColorChange).toHaveBeenLastCalledWith("#40C4FF");
    expect(one(".bright-palette")).toBeNull();
  });

  it("closes on a press anywhere else, and the press still reaches its target", () => {
    const { props, one, byText } = show();
    click(one(".palette-toggle")!);
    const erase = byText("Erase");
    pointerDown(erase);
    click(erase);
    expect(one(".bright-palette")).toBeNull();
    expect(props.onToolChange).toHaveBeenCalledWith("erase");

    click(one(".palette-toggle")!);
    pointerDown(document.body);
    expect(one(".bright-palette")).toBeNull();
  });

  it("closes on Escape wherever the focus is", () => {
    const { one } = show();
    click(one(".palette-toggle")!);
    pressKey(one(".search input")!, "Escape");
    expect(one(".bright-palette")).toBeNull();
  });

  it("watches the document only while open", () => {
    const add = vi.spyOn(document, "addEventListener");
    const remove = vi.spyOn(document, "removeEventListener");
    const watched = (spy: typeof add) => spy.mock.calls.map(([type]) => type).filter((type) => type !== "DOMContentLoaded");
    const { one } = show();
    expect(watched(add)).toEqual([]);

    click(one(".palette-toggle")!);
    expect(watched(add).sort()).toEqual(["keydown", "pointerdown", "scroll"]);
    pressKey(document.body, "Escape");
    expect(watched(remove).sort()).toEqual(["keydown", "pointerdown", "scroll"]);
    add.mockRestore();
    remove.mockRestore();
  });
});

describe("actions", () => {
  it("hands every choice back with its value, chosen or not", () => {
    const { props, all, one, byText } = show({ tool: "draw", brushIndex: 2, opacityIndex: 1 });
    click(one(".toolbar-title")!);
    click(byText("Open"));
    click(byText("↶"));
    click(byText("↷"));
    click(byText("Draw"));
    click(byText("Region"));
    click(all(".palette > .swatch")[0]!);
    click(all(".brush-dot")[2]!);
    click(all(".opacity-dot")[3]!);
    click(byText("Export PDF"));
    click(byText("Export Notes"));
    click(one(".theme-toggle")!);

    for (const callback of ["onAbout", "onOpenFile", "onUndo", "onRedo", "onExportPdf", "onExportNotes", "onCycleTheme"] as const) {
      expect(props[callback], callback).toHaveBeenCalledExactlyOnceWith();
    }
    expect(vi.mocked(props.onToolChange).mock.calls).toEqual([["draw"], ["region"]]);
    expect(props.onColorChange).toHaveBeenCalledExactlyOnceWith("#E8A547");
    expect(props.onBrushChange).toHaveBeenCalledExactlyOnceWith(2);
    expect(props.onOpacityChange).toHaveBeenCalledExactlyOnceWith(3);
  });

  it("fades Undo and Redo and ignores them while their history is empty", () => {
    const { props, byText } = show({ canUndo: false, canRedo: false });
    expect(byText("↶").hasAttribute("disabled")).toBe(true);
    expect(byText("↷").hasAttribute("disabled")).toBe(true);
    click(byText("↶"));
    click(byText("↷"));
    expect(props.onUndo).not.toHaveBeenCalled();
    expect(props.onRedo).not.toHaveBeenCalled();
  });

  it("reports every edit of the search field with its whole, untrimmed text", () => {
    const { props, one } = show({ searchQuery: "ink" });
    const input = one(".search input") as HTMLInputElement;
    expect(input.value).toBe("ink");
    input.value = "ink ";
    fire(input, new Event("input", { bubbles: true }));
    expect(props.onSearchChange).toHaveBeenCalledExactlyOnceWith("ink ");
  });
});

describe("Command/Control+F", () => {
  it("focuses the search field and selects its text from anywhere", () => {
    const { one } = show({ searchQuery: "margin" });
    const input = one(".search input") as HTMLInputElement;
    const editor = document.createElement("textarea");
    document.body.append(editor);
    editor.focus();

    for (const modifier of [{ metaKey: true }, { ctrlKey: true }]) {
      editor.focus();
      const event = pressKey(editor, "f", modifier);
      expect(event.defaultPrevented).toBe(true);
      expect(document.activeElement).toBe(input);
      expect([input.selectionStart, input.selectionEnd]).toEqual([0, 6]);
    }
    editor.remove();
  });

  it("does nothing and leaves the key alone with no document, or without the modifier", () => {
    show({ hasFile: false });
    expect(pressKey(document.body, "f", { metaKey: true }).defaultPrevented).toBe(false);
    expect(pressKey(document.body, "F", { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(pressKey(document.body, "f").defaultPrevented).toBe(false);
  });
});

describe("moving the window", () => {
  it("moves on a primary press on the bar's background, its spacer or between the tool groups, and maximises on a double press", () => {
    const { bar, one } = show();
    press(bar);
    press(one(".toolbar-spacer")!);
    press(one(".toolbar-tools-row")!);
    expect(startDragging).toHaveBeenCalledTimes(3);
    press(bar, { detail: 2 });
    expect(toggleMaximize).toHaveBeenCalledTimes(1);
    press(bar, { button: 2 });
    expect(startDragging).toHaveBeenCalledTimes(3);
  });

  it("leaves presses on controls to the controls", () => {
    const { one, byText } = show();
    for (const control of [byText("Open"), byText("Draw"), one(".palette")!, one(".swatch")!, one(".search input")!, one(".theme-toggle")!]) {
      press(control);
    }
    expect(startDragging).not.toHaveBeenCalled();
    expect(toggleMaximize).not.toHaveBeenCalled();
  });

  it("opens About on a click of the title, and moves the window instead when the title is dragged", () => {
    const { props, one } = show();
    const title = one(".toolbar-title")!;
    press(title);
    fire(window, new MouseEvent("mousemove", { clientX: 2, clientY: 1, buttons: 1 }));
    fire(window, new MouseEvent("mouseup", { button: 0 }));
    click(title);
    expect(startDragging).not.toHaveBeenCalled();
    expect(props.onAbout).toHaveBeenCalledTimes(1);

    press(title, { clientX: 0, clientY: 0 });
    fire(window, new MouseEvent("mousemove", { clientX: 12, clientY: 3, buttons: 1 }));
    fire(window, new MouseEvent("mousemove", { clientX: 40, clientY: 3, buttons: 1 }));
    click(title);
    expect(startDragging).toHaveBeenCalledTimes(1);
    expect(props.onAbout).toHaveBeenCalledTimes(1);
  });
});
