import { describe, expect, it, vi } from "vitest";
import { click, fire, mount, pressKey } from "../../chrome/testing/mount";
import { OutlinePanel } from "./OutlinePanel";
import { flattenOutline, type OutlineNode } from "./outlineModel";

const node = (title: string, items: OutlineNode[] = []): OutlineNode => ({ title, dest: title, url: null, items });

/** `chapters` chapters of three sections, chapter c on page c. */
function outline(chapters: number) {
  const nodes = Array.from({ length: chapters }, (_, c) => node(`Chapter ${c + 1}`, [1, 2, 3].map((s) => node(`Section ${c + 1}.${s}`))));
  const entries = flattenOutline(nodes);
  const positions = entries.map((entry) => ({ page: Number(/\d+/.exec(entry.title)![0]), y: entry.depth === 0 ? null : 0.1 }));
  return { status: "ready" as const, entries, positions };
}

function panel(chapters: number, readingPage = 1, takeFocus = false) {
  const onFollow = vi.fn();
  const area = document.createElement("div");
  area.tabIndex = -1;
  document.body.append(area);
  const { container } = mount(
    <OutlinePanel outline={outline(chapters)} scrollArea={area} readingPosition={() => ({ page: readingPage, y: 0.5 })} onFollow={onFollow} onClose={vi.fn()} takeFocus={takeFocus} />,
  );
  const rows = () => [...container.querySelectorAll<HTMLElement>("[role=treeitem]")];
  const focused = () => (document.activeElement as HTMLElement | null)?.getAttribute("aria-label");
  const key = (name: string) => pressKey(document.activeElement!, name);
  return { container, area, rows, focused, key, onFollow };
}

describe("OutlinePanel", () => {
  it("makes only the rows near the view of a 5,000-entry outline, and tells their place in the tree", () => {
    const { container, rows } = panel(1250);
    expect(container.querySelector("[role=tree]")).not.toBeNull();
    expect(rows().length).toBeLessThan(60);
    const second = rows()[1]!;
    expect(["aria-level", "aria-posinset", "aria-setsize", "aria-expanded"].map((name) => second.getAttribute(name))).toEqual(["1", "2", "1250", "false"]);
  });

  it("opened from the keyboard, starts on the reader's section and is one stop for Tab", () => {
    const { rows, focused } = panel(1250, 7, true);
    expect(focused()).toBe("Chapter 7");
    expect(rows().filter((row) => row.tabIndex === 0)).toHaveLength(1);
  });

  it("moves, opens and closes by the arrows, reaches both ends, and keeps the keys from paging the document", () => {
    const { rows, focused, key } = panel(1250, 1, true);
    key("ArrowDown");
    expect(focused()).toBe("Chapter 2");
    key("ArrowRight");
    expect(rows().find((row) => row.getAttribute("aria-label") === "Chapter 2")!.getAttribute("aria-expanded")).toBe("true");
    key("ArrowRight");
    expect(focused()).toBe("Section 2.1");
    key("ArrowLeft");
    expect(focused()).toBe("Chapter 2");
    key("ArrowLeft");
    expect(rows().some((row) => row.getAttribute("aria-label") === "Section 2.1")).toBe(false);
    // The last entry lies far beyond the rows made: it is made to hold the focus.
    expect(key("End").defaultPrevented).toBe(true);
    expect(focused()).toBe("Chapter 1250");
    expect(key("Home").defaultPrevented).toBe(true);
    expect(focused()).toBe("Chapter 1");
  });

  it("goes to the entry on Enter, opens a branch without a destination, and gives the keys back with Escape", () => {
    const { area, focused, key, onFollow, container } = panel(3, 1, true);
    key("ArrowDown");
    key("Enter");
    expect(onFollow).toHaveBeenCalledWith("Chapter 2");
    expect(focused()).toBe("Chapter 2");
    key("Escape");
    expect(document.activeElement).toBe(area);
    click(container.querySelector<HTMLElement>('button[aria-label="Expand Chapter 3"]')!);
    expect(container.querySelector('[aria-label="Section 3.1"]')).not.toBeNull();
  });

  it("gives the focus to the row of an entry pressed, not to its button, so Space pages on", () => {
    const { container, focused } = panel(3);
    const title = container.querySelector<HTMLElement>('[aria-label="Chapter 3"] .outline-title')!;
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
    fire(title, press);
    expect(press.defaultPrevented).toBe(true);
    expect(focused()).toBe("Chapter 3");
    expect((document.activeElement as HTMLElement).tabIndex).toBe(0);
  });
});
