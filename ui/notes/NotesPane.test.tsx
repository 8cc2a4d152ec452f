// The notes pane as the controller drives it: lists, counts, cards, clicks, note editing and keeping cards in view.
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { filterAnnotations, isFilteringQuery } from "../app/searchFilter";
import { click, fire, mount, pressKey } from "../chrome/testing/mount";
import type { Annotation } from "../store";
import { draftDelayMs, noteDraftKey, offerKeptDraft, readNoteDraft } from "./draft/noteDraft";
import { NotesPane, type NotesPaneProps } from "./NotesPane";

const created = "2024-05-01T09:00:00.000Z";

function mark(id: string, fields: Partial<Annotation> = {}): Annotation {
  return {
    id,
    filePath: "/docs/paper.pdf",
    page: 1,
    type: "region",
    color: "#8B9A4F",
    note: "",
    region: { x: 0.1, y: 0.1, width: 0.2, height: 0.2 },
    opacity: 1,
    createdAt: created,
    updatedAt: created,
    ...fields,
  };
}

const five = [
  mark("a", { type: "highlight", page: 1, selectedText: "Ocean currents", rects: [], opacity: 0.5, note: "warm water" }),
  mark("b", { type: "draw", page: 2, note: "arrow to the figure" }),
  mark("c", { type: "region", page: 3, note: "table of tides" }),
  mark("d", { type: "highlight", page: 4, selectedText: "salinity", rects: [], opacity: 0.5 }),
  mark("e", { type: "region", page: 5, note: "   " }),
];

function paneProps(annotations: Annotation[], query = "", overrides: Partial<NotesPaneProps> = {}): NotesPaneProps {
  return {
    annotations,
    filteredAnnotations: filterAnnotations(annotations, query),
    isFiltering: isFilteringQuery(query),
    hoveredId: null,
    activeId: null,
    onHover: vi.fn(),
    onSelect: vi.fn(),
    onDelete: vi.fn(async () => {}),
    onUpdate: vi.fn(async () => {}),
    ...overrides,
  };
}

function mountPane(props: NotesPaneProps) {
  const view = mount(<NotesPane {...props} />);
  const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
  const cards = () => [...view.container.querySelectorAll<HTMLElement>(".note-card")];
  const card = (index: number) => cards()[index]!;
  return {
    ...view,
    $,
    cards,
    card,
    rerender: (next: NotesPaneProps) => view.rerender(<NotesPane {...next} />),
  };
}

function type(field: HTMLTextAreaElement, text: string) {
  field.value = text;
  fire(field, new Event("input", { bubbles: true }));
}

/** Lets a settled promise's handlers and the render they cause run. */
async function settle() {
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("header and list", () => {
  it.each([
    ["no document", [], "", "0", 0, "Highlight a stroke or mark a region — your notes appear here."],
    ["five marks, no search", five, "", "5", 5, null],
    ["a search matching two, by marked text and by note", five, "UR", "2 / 5", 2, null],
    ["a search matching none", five, "volcano", "0 / 5", 0, "No notes match that search."],
    ["a search of spaces only", five, "   ", "5", 5, null],
  ] as const)("%s", (_, annotations, query, count, cardCount, message) => {
    const pane = mountPane(paneProps([...annotations], query));
    expect(pane.$(".notes-title")!.textContent).toBe("Notes");
    expect(pane.$(".notes-count")!.textContent).toBe(count);
    expect(pane.cards()).toHaveLength(cardCount);
    expect(pane.$(".notes-empty")?.textContent ?? null).toBe(message);
  });
});

describe("cards", () => {
  it("show colour, kind, page, quote and note or placeholder for each kind of mark", () => {
    const marks = [
      ...five,
      mark("f", { type: "highlight", page: 12, selectedText: "" }),
      mark("g", { type: "paint" as Annotation["type"], page: 7, color: "#C97B7B" }),
    ];
    const pane = mountPane(paneProps(marks));
    const seen = pane.cards().map((card) => ({
      meta: card.querySelector(".note-card-meta")!.textContent,
      dot: card.querySelector<HTMLElement>(".dot")!.style.background,
      quote: card.querySelector(".note-card-quote")?.textContent ?? null,
      body: card.querySelector(".note-card-body:not(.placeholder)")?.textContent ?? null,
      placeholder: card.querySelector(".note-card-body.placeholder")?.textContent ?? null,
    }));
    const olive = "#8B9A4F";
    expect(seen).toEqual([
      { meta: "Highlight· p.1×", dot: olive, quote: '"Ocean currents"', body: "warm water", placeholder: null },
      { meta: "Draw· p.2×", dot: olive, quote: null, body: "arrow to the figure", placeholder: null },
      { meta: "Region· p.3×", dot: olive, quote: null, body: "table of tides", placeholder: null },
      { meta: "Highlight· p.4×", dot: olive, quote: '"salinity"', body: null, placeholder: "Click to write a note…" },
      // A note of spaces is a note: shown blank, with no placeholder.
      { meta: "Region· p.5×", dot: olive, quote: null, body: "   ", placeholder: null },
      { meta: "Highlight· p.12×", dot: olive, quote: null, body: null, placeholder: "Click to write a note…" },
      { meta: "Region· p.7×", dot: "#C97B7B", quote: null, body: null, placeholder: "Click to write a note…" },
    ]);
    const remove = pane.card(0).querySelector(".delete")!;
    expect([remove.getAttribute("title"), remove.getAttribute("aria-label")]).toEqual(["Delete", "Delete annotation"]);
  });

  it("are active when selected or hovered", () => {
    const pane = mountPane(paneProps(five, "", { activeId: "b", hoveredId: "d" }));
    expect(pane.cards().map((card) => card.classList.contains("active"))).toEqual([false, true, false, true, false]);
  });

  it("show links in a note as links that open outside, without selecting or editing", () => {
    const props = paneProps([mark("a", { note: "see https://example.org/tides. and\nmore" })]);
    const pane = mountPane(props);
    const body = pane.$(".note-card-body")!;
    const link = body.querySelector("a")!;
    expect(body.textContent).toBe("see https://example.org/tides. and\nmore");
    expect([link.textContent, link.getAttribute("href"), link.getAttribute("target"), link.getAttribute("rel")]).toEqual([
      "https://example.org/tides.",
      "https://example.org/tides.",
      "_blank",
      "noopener noreferrer",
    ]);
    // Runs after the pane's own handler: records that the pane let the click through,
    // then keeps the test document from following it.
    let letThrough = false;
    link.addEventListener("click", (event) => {
      letThrough = !event.defaultPrevented;
      event.preventDefault();
    });
    click(link);
    expect(letThrough).toBe(true);
    expect(props.onSelect).not.toHaveBeenCalled();
    expect(pane.$(".note-edit")).toBeNull();
  });

  it("route clicks: delete deletes, the note edits, the rest selects", () => {
    const props = paneProps(five);
    const pane = mountPane(props);
    click(pane.card(2).querySelector(".delete")!);
    expect(props.onDelete).toHaveBeenCalledWith(five[2]);
    expect(props.onSelect).not.toHaveBeenCalled();

    click(pane.card(0).querySelector(".note-card-quote")!);
    click(pane.card(1).querySelector(".kind")!);
    click(pane.card(1));
    expect(vi.mocked(props.onSelect).mock.calls.map(([a]) => a.id)).toEqual(["a", "b", "b"]);

    click(pane.card(3).querySelector(".placeholder")!);
    click(pane.card(3).querySelector("textarea")!);
    click(pane.card(3).querySelector(".note-edit-actions")!);
    expect(props.onSelect).toHaveBeenCalledTimes(3);
    expect(pane.card(3).querySelector(".note-edit")).not.toBeNull();
  });

  it("report hovering on entering and leaving", () => {
    const props = paneProps(five);
    const pane = mountPane(props);
    fire(pane.card(4), new MouseEvent("mouseenter"));
    fire(pane.card(4), new MouseEvent("mouseleave"));
    expect(vi.mocked(props.onHover).mock.calls).toEqual([["e"], [null]]);
  });

  it("end hovering at the first move outside the card when no leave came", () => {
    const props = paneProps(five);
    const pane = mountPane(props);
    fire(pane.card(4), new MouseEvent("mouseenter"));
    fire(pane.card(4).querySelector(".note-card-meta")!, new MouseEvent("mousemove", { bubbles: true }));
    expect(vi.mocked(props.onHover).mock.calls).toEqual([["e"]]);
    // The element under the pointer went away with the card's old content: no leave.
    fire(document.body, new MouseEvent("mousemove", { bubbles: true }));
    expect(vi.mocked(props.onHover).mock.calls).toEqual([["e"], [null]]);
    // A late leave, or another move, reports nothing more.
    fire(document.body, new MouseEvent("mousemove", { bubbles: true }));
    fire(pane.card(4), new MouseEvent("mouseleave"));
    expect(vi.mocked(props.onHover).mock.calls).toEqual([["e"], [null]]);
  });
});

describe("editing a note", () => {
  function startEditing(pane: ReturnType<typeof mountPane>, index: number) {
    click(pane.card(index).querySelector(".note-card-body")!);
    return pane.card(index).querySelector("textarea")!;
  }

  it("opens a focused three-row editor with the stored note", () => {
    const pane = mountPane(paneProps(five));
    const field = startEditing(pane, 1);
    expect([field.value, field.getAttribute("rows"), field.placeholder, document.activeElement]).toEqual([
      "arrow to the figure",
      "3",
      "Write a note…",
      field,
    ]);
    const buttons = [...pane.card(1).querySelectorAll(".note-edit-actions button")];
    expect(buttons.map((b) => [b.textContent, b.className])).toEqual([
      ["Save", "primary"],
      ["Cancel", ""],
    ]);
    expect(pane.card(1).querySelector(".note-card-body")).toBeNull();
  });

  it.each([
    ["Control+Enter", { ctrlKey: true }],
    ["Command+Enter", { metaKey: true }],
  ])("saves with %s the text as typed, at a fresh time, and closes once stored", async (_, modifier) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-06-02T10:30:00.250Z"));
    let store!: () => void;
    const props = paneProps(five, "", { onUpdate: vi.fn(() => new Promise<void>((resolve) => (store = resolve))) });
    const pane = mountPane(props);
    const field = startEditing(pane, 2);
    type(field, "  tides\n\tat dawn  ");
    const enter = pressKey(field, "Enter", modifier);
    expect(enter.defaultPrevented).toBe(true);
    expect(props.onUpdate).toHaveBeenCalledWith({
      ...five[2],
      note: "  tides\n\tat dawn  ",
      updatedAt: "2024-06-02T10:30:00.250Z",
      createdAt: created,
    });
    // Still open while the store works.
    expect(pane.card(2).querySelector(".note-edit")).not.toBeNull();
    store();
    await settle();
    expect(pane.card(2).querySelector(".note-edit")).toBeNull();
  });

  it("saves an emptied note as empty with the Save button", async () => {
    const props = paneProps(five);
    const pane = mountPane(props);
    type(startEditing(pane, 0), "");
    click(pane.card(0).querySelector(".primary")!);
    expect(vi.mocked(props.onUpdate).mock.calls[0]![0].note).toBe("");
    await settle();
    expect(pane.$(".note-edit")).toBeNull();
  });

  it("keeps plain Enter as a line break, and Escape or Cancel close without saving", () => {
    const props = paneProps(five);
    const pane = mountPane(props);
    const field = startEditing(pane, 0);
    type(field, "first line");
    expect(pressKey(field, "Enter").defaultPrevented).toBe(false);
    expect(pane.$(".note-edit")).not.toBeNull();

    pressKey(field, "Escape");
    expect(pane.$(".note-edit")).toBeNull();
    expect(pane.card(0).querySelector(".note-card-body")!.textContent).toBe("warm water");

    type(startEditing(pane, 0), "changed");
    click(pane.card(0).querySelector(".note-edit-actions button:not(.primary)")!);
    expect(pane.$(".note-edit")).toBeNull();
    expect(props.onUpdate).not.toHaveBeenCalled();
  });

  it("edits one card at a time: starting B drops A's unsaved text", () => {
    const props = paneProps(five);
    const pane = mountPane(props);
    type(startEditing(pane, 0), "half a thought");
    startEditing(pane, 1);
    expect(pane.container.querySelectorAll(".note-edit")).toHaveLength(1);
    expect(pane.card(0).querySelector(".note-card-body")!.textContent).toBe("warm water");
    expect(startEditing(pane, 0).value).toBe("warm water");
    expect(props.onUpdate).not.toHaveBeenCalled();
  });

  it("keeps the text being written while its card is filtered out, and shows it again", () => {
    const pane = mountPane(paneProps(five));
    type(startEditing(pane, 2), "tides and moon");
    pane.rerender(paneProps(five, "salinity"));
    expect(pane.cards()).toHaveLength(1);
    expect(pane.$(".note-edit")).toBeNull();

    const search = document.createElement("input");
    document.body.append(search);
    search.focus();
    pane.rerender(paneProps(five, ""));
    const field = pane.card(2).querySelector("textarea")!;
    expect(field.value).toBe("tides and moon");
    // The search field keeps the keys the user is typing.
    expect(document.activeElement).toBe(search);
    search.remove();
  });

  it("stays open with the text when storing fails, and saves again later", async () => {
    const onUpdate = vi.fn().mockRejectedValueOnce(new Error("disk full")).mockResolvedValueOnce(undefined);
    const pane = mountPane(paneProps(five, "", { onUpdate }));
    const field = startEditing(pane, 4);
    type(field, "keep me");
    pressKey(field, "Enter", { ctrlKey: true });
    expect(pane.card(4).querySelector<HTMLButtonElement>(".primary")!.disabled).toBe(true);
    await settle();
    expect(pane.card(4).querySelector("textarea")!.value).toBe("keep me");
    expect(pane.card(4).querySelector<HTMLButtonElement>(".primary")!.disabled).toBe(false);

    click(pane.card(4).querySelector(".primary")!);
    await settle();
    expect(onUpdate).toHaveBeenCalledTimes(2);
    expect(pane.$(".note-edit")).toBeNull();
  });

  it("cannot be cancelled while a save is under way, and keeps the text when that save fails", async () => {
    let fail!: (error: Error) => void;
    const onUpdate = vi.fn(() => new Promise<void>((_, reject) => (fail = reject)));
    const pane = mountPane(paneProps(five, "", { onUpdate }));
    const field = startEditing(pane, 3);
    type(field, "do not lose me");
    pressKey(field, "Enter", { ctrlKey: true });
    const cancel = pane.card(3).querySelector<HTMLButtonElement>(".note-edit-actions button:not(.primary)")!;
    expect(cancel.disabled).toBe(true);
    click(cancel);
    pressKey(field, "Escape");
    expect(pane.card(3).querySelector(".note-edit")).not.toBeNull();

    fail(new Error("disk full"));
    await settle();
    expect(pane.card(3).querySelector("textarea")!.value).toBe("do not lose me");
    expect(cancel.disabled).toBe(false);
    click(cancel);
    expect(pane.$(".note-edit")).toBeNull();
  });

  it("a save that completes after another card's edit began leaves that edit open", async () => {
    let store!: () => void;
    const pane = mountPane(paneProps(five, "", { onUpdate: vi.fn(() => new Promise<void>((resolve) => (store = resolve))) }));
    pressKey(startEditing(pane, 0), "Enter", { ctrlKey: true });
    type(startEditing(pane, 1), "next note");
    store();
    await settle();
    expect(pane.card(1).querySelector("textarea")!.value).toBe("next note");
  });
});

describe("the note being typed, kept for a restart of the view", () => {
  function startEditing(pane: ReturnType<typeof mountPane>, index: number) {
    click(pane.card(index).querySelector(".note-card-body")!);
    return pane.card(index).querySelector("textarea")!;
  }

  // Panes of earlier tests may still have a draft waiting to be written.
  beforeEach(async () => {
    await new Promise((resolve) => setTimeout(resolve, draftDelayMs + 20));
    localStorage.clear();
  });

  it("is written once typing pauses and forgotten on save, on cancel and on editing another card", async () => {
    vi.useFakeTimers();
    const pane = mountPane(paneProps(five));
    const field = startEditing(pane, 1);
    type(field, "half");
    type(field, "half a thought");
    vi.advanceTimersByTime(draftDelayMs - 1);
    expect(localStorage.getItem(noteDraftKey)).toBeNull();
    vi.advanceTimersByTime(1);
    expect(readNoteDraft()).toEqual({ id: "b", text: "half a thought" });

    const ends: Array<[string, () => void]> = [
      ["save", () => click(pane.card(1).querySelector(".primary")!)],
      ["cancel", () => pressKey(pane.card(1).querySelector("textarea")!, "Escape")],
      ["another card", () => startEditing(pane, 3)],
    ];
    for (const [how, end] of ends) {
      type(pane.card(1).querySelector("textarea") ?? startEditing(pane, 1), `typed before ${how}`);
      vi.advanceTimersByTime(draftDelayMs);
      expect(readNoteDraft()?.text).toBe(`typed before ${how}`);
      end();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(draftDelayMs);
      });
      expect(localStorage.getItem(noteDraftKey), how).toBeNull();
    }
  });

  it("is offered back in its card's editor by the restarted pane, once", () => {
    localStorage.setItem(noteDraftKey, JSON.stringify({ id: "c", text: "tides and moon" }));
    offerKeptDraft();
    const pane = mountPane(paneProps(five));
    expect(pane.card(2).querySelector("textarea")!.value).toBe("tides and moon");
    expect(pane.container.querySelectorAll(".note-edit")).toHaveLength(1);
    // Kept until the user saves or gives it up; a second pane (no restart) offers nothing.
    expect(readNoteDraft()).toEqual({ id: "c", text: "tides and moon" });
    const again = mountPane(paneProps(five));
    expect(again.$(".note-edit")).toBeNull();
  });

  it.each([
    ["not JSON", "{"],
    ["not an object", '"text"'],
    ["without text", '{"id":"c"}'],
  ])("is ignored when storage holds something else (%s)", (_, stored) => {
    localStorage.setItem(noteDraftKey, stored);
    offerKeptDraft();
    expect(mountPane(paneProps(five)).$(".note-edit")).toBeNull();
  });
});

describe("keeping the hovered, else the active, card in view", () => {
  // The list shows 100..400 on screen, scrolled down by 500; card i spans 60 + 200i for 150.
  function layOut(pane: ReturnType<typeof mountPane>) {
    const list = pane.$(".notes-list")!;
    const rect = (top: number, height: number) => ({ top, bottom: top + height, height }) as DOMRect;
    vi.spyOn(list, "getBoundingClientRect").mockReturnValue(rect(100, 300));
    Object.defineProperty(list, "clientHeight", { value: 300 });
    list.scrollTop = 500;
    pane.cards().forEach((card, i) => vi.spyOn(card, "getBoundingClientRect").mockReturnValue(rect(60 + 200 * i, 150)));
    const scrollTo = vi.fn();
    list.scrollTo = scrollTo as typeof list.scrollTo;
    return scrollTo;
  }

  it("scrolls smoothly by the least amount, prefers the hovered card, and leaves visible cards alone", () => {
    const pane = mountPane(paneProps(five));
    const scrollTo = layOut(pane);
    const show = (hoveredId: string | null, activeId: string | null, query = "") =>
      pane.rerender(paneProps(five, query, { hoveredId, activeId }));

    show("c", null);
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 500 + 210, behavior: "smooth" });
    show("a", "c");
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 500 - 40, behavior: "smooth" });
    // The pointer leaves: back to the active card.
    show(null, "c");
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 500 + 210, behavior: "smooth" });
    expect(scrollTo).toHaveBeenCalledTimes(3);

    vi.spyOn(pane.card(1), "getBoundingClientRect").mockReturnValue({ top: 150, bottom: 300 } as DOMRect);
    show("b", "c");
    expect(scrollTo).toHaveBeenCalledTimes(3);
  });

  it("does not scroll for a card that is not on show", () => {
    const pane = mountPane(paneProps(five));
    const scrollTo = layOut(pane);
    pane.rerender(paneProps(five, "salinity"));
    pane.rerender(paneProps(five, "salinity", { hoveredId: "e" }));
    expect(scrollTo).not.toHaveBeenCalled();
  });
});

describe("a long list", () => {
  // Cards not yet measured count as 110 px each (no layout here).
  const many = Array.from({ length: 2000 }, (_, i) => mark(`m${i}`, { page: i + 1, note: `note ${i}` }));
  const notesOf = (pane: ReturnType<typeof mountPane>) =>
    pane.cards().map((card) => card.querySelector(".note-card-body")!.textContent);

  function viewOf(pane: ReturnType<typeof mountPane>) {
    const list = pane.$(".notes-list")!;
    Object.defineProperty(list, "clientHeight", { value: 600 });
    const scrollTo = vi.fn(({ top }: ScrollToOptions) => {
      list.scrollTop = top!;
      fire(list, new Event("scroll"));
    });
    list.scrollTo = scrollTo as unknown as typeof list.scrollTo;
    return { list, scrollTo };
  }

  it("draws only the cards near the view, follows the scroll, and stands in for the rest with their height", () => {
    const pane = mountPane(paneProps(many));
    expect(pane.cards().length).toBeLessThan(40);
    expect(notesOf(pane)[0]).toBe("note 0");

    const { list } = viewOf(pane);
    act(() => {
      list.scrollTop = 110 * 1000;
      fire(list, new Event("scroll"));
    });
    const drawn = notesOf(pane);
    expect(drawn).toContain("note 1000");
    expect(drawn).not.toContain("note 0");
    const cards = pane.$(".notes-cards")!;
    expect(parseFloat(cards.style.paddingTop) + parseFloat(cards.style.paddingBottom) + drawn.length * 110).toBe(2000 * 110);
    expect(cards.classList.contains("more-below")).toBe(true);
  });

  it("scrolls towards the card of a mark hovered far below, which is then drawn and lit", () => {
    const pane = mountPane(paneProps(many));
    const { scrollTo } = viewOf(pane);
    pane.rerender(paneProps(many, "", { hoveredId: "m1500" }));
    // The card's estimated bottom edge comes to the view's bottom edge.
    expect(scrollTo).toHaveBeenCalledWith({ top: 110 * 1501 - 600, behavior: "smooth" });
    const card = pane.cards().find((element) => element.textContent!.includes("note 1500"))!;
    expect(card.classList.contains("active")).toBe(true);
  });

  it("keeps a note being written when its card is scrolled away and back", () => {
    const pane = mountPane(paneProps(many));
    click(pane.card(1).querySelector(".note-card-body")!);
    type(pane.card(1).querySelector("textarea")!, "half a thought");
    const { list } = viewOf(pane);
    const scrollTo = (top: number) =>
      act(() => {
        list.scrollTop = top;
        fire(list, new Event("scroll"));
      });
    scrollTo(110 * 1500);
    expect(pane.$("textarea")).toBeNull();
    scrollTo(0);
    expect(pane.card(1).querySelector("textarea")!.value).toBe("half a thought");
  });
});
