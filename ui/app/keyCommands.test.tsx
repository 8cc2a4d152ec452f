// The keyboard commands: which row acts for which key, where the focus is, and what the window still sees.
import { describe, expect, it, vi } from "vitest";
import { mount, pressKey } from "../chrome/testing/mount";
import { handleKeyCommand, useKeyCommands, type KeyCommandTargets } from "./keyCommands";

function targets(state: Partial<Pick<KeyCommandTargets, "documentType" | "aboutOpen">> = {}) {
  return {
    documentType: "pdf",
    aboutOpen: false,
    openFile: vi.fn(),
    cycleTheme: vi.fn(),
    undo: vi.fn(),
    redo: vi.fn(),
    setTool: vi.fn(),
    setColor: vi.fn(),
    setActiveId: vi.fn(),
    setAboutOpen: vi.fn(),
    ...state,
  } satisfies KeyCommandTargets;
}

type Targets = ReturnType<typeof targets>;

function press(key: string, init: KeyboardEventInit & { target?: string } = {}, on: Targets = targets()) {
  const element = document.createElement(init.target ?? "div");
  document.body.append(element);
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  element.addEventListener("keydown", (e) => handleKeyCommand(e, on), { once: true });
  element.dispatchEvent(event);
  element.remove();
  return { event, on };
}

/** Every call any command made, by name. */
function calls(on: Targets): Record<string, unknown[][]> {
  return Object.fromEntries(
    Object.entries(on).flatMap(([name, value]) =>
      vi.isMockFunction(value) && value.mock.calls.length > 0 ? [[name, value.mock.calls]] : [],
    ),
  );
}

describe("handleKeyCommand", () => {
  it.each([
    ["o", { metaKey: true }, { openFile: [[]] }],
    ["o", { ctrlKey: true, target: "input" }, { openFile: [[]] }],
    ["t", { metaKey: true, target: "textarea" }, { cycleTheme: [[]] }],
    ["z", { metaKey: true, target: "input" }, { undo: [[]] }],
    ["Z", { ctrlKey: true }, { undo: [[]] }],
    ["Z", { metaKey: true, shiftKey: true }, { redo: [[]] }],
    ["z", { ctrlKey: true, shiftKey: true, target: "textarea" }, { redo: [[]] }],
  ])("command + %j (%o) acts and suppresses the default", (key, init, expected) => {
    const { event, on } = press(key, init);
    expect(calls(on)).toEqual(expected);
    expect(event.defaultPrevented).toBe(true);
  });

  it.each([
    ["h", {}, { setTool: [["highlight"]] }],
    ["d", {}, { setTool: [["draw"]] }],
    ["d", { metaKey: true }, { setTool: [["draw"]] }],
    ["r", { shiftKey: false }, { setTool: [["region"]] }],
    ["e", { target: "button" }, { setTool: [["erase"]] }],
    ["1", {}, { setColor: [["#E8A547"]] }],
    ["1", { metaKey: true }, { setColor: [["#E8A547"]] }],
    ["6", {}, { setColor: [["#9A8BAA"]] }],
  ])("%j (%o) acts and leaves the default to the window", (key, init, expected) => {
    const { event, on } = press(key, init);
    expect(calls(on)).toEqual(expected);
    expect(event.defaultPrevented).toBe(false);
  });

  it.each([
    ["H", {}],
    ["D", { shiftKey: true }],
    ["0", {}],
    ["7", {}],
    ["F6", {}],
    ["h", { target: "input" }],
    ["1", { target: "input" }],
    ["d", { target: "textarea" }],
    ["Escape", { target: "input" }],
    ["O", { metaKey: true, shiftKey: true }],
    ["f", { metaKey: true }],
    ["x", {}],
  ])("%j (%o) does nothing", (key, init) => {
    const { event, on } = press(key, init, targets({ aboutOpen: true }));
    expect(calls(on)).toEqual({});
    expect(event.defaultPrevented).toBe(false);
  });

  it("chooses Highlight with no document or a typeless one, never while an image is open", () => {
    for (const documentType of [undefined, null, "pdf"] as const) {
      expect(calls(press("h", {}, targets({ documentType })).on)).toEqual({ setTool: [["highlight"]] });
    }
    expect(calls(press("h", {}, targets({ documentType: "image" })).on)).toEqual({});
    expect(calls(press("d", {}, targets({ documentType: "image" })).on)).toEqual({ setTool: [["draw"]] });
  });

  it("clears the selection and closes About with one Escape", () => {
    expect(calls(press("Escape", {}, targets({ aboutOpen: true })).on)).toEqual({
      setActiveId: [[null]],
      setAboutOpen: [[false]],
    });
    expect(calls(press("Escape", {}, targets({ aboutOpen: false })).on)).toEqual({ setActiveId: [[null]] });
  });
});

describe("useKeyCommands", () => {
  function Controller(props: { targets: KeyCommandTargets }) {
    useKeyCommands(props.targets);
    return <input class="search" />;
  }

  it("listens on the window: typing in the search field types, ⌘Z there undoes marks, Escape leaves About open", () => {
    const on = targets({ aboutOpen: true });
    const { container } = mount(<Controller targets={on} />);
    const search = container.querySelector("input")!;

    expect(pressKey(search, "1").defaultPrevented).toBe(false);
    pressKey(search, "h");
    pressKey(search, "Escape");
    expect(calls(on)).toEqual({});

    expect(pressKey(search, "z", { metaKey: true }).defaultPrevented).toBe(true);
    expect(calls(on)).toEqual({ undo: [[]] });
  });

  it("acts on the latest state and stops listening when removed", () => {
    const first = targets({ documentType: "pdf" });
    const { rerender } = mount(<Controller targets={first} />);
    const image = targets({ documentType: "image" });
    rerender(<Controller targets={image} />);

    pressKey(document.body, "h");
    expect(calls(first)).toEqual({});
    expect(calls(image)).toEqual({});
    pressKey(document.body, "e");
    expect(calls(image)).toEqual({ setTool: [["erase"]] });

    rerender(<div />);
    pressKey(document.body, "r");
    expect(calls(image)).toEqual({ setTool: [["erase"]] });
  });
});
