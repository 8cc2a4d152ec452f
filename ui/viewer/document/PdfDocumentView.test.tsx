import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { click, mount, pressKey } from "../../chrome/testing/mount";
import { fakeOpener } from "../testing/fakePdf";
import { PdfDocumentView, type PdfDocumentViewProps } from "./PdfDocumentView";

const engine = vi.hoisted(() => ({ open: (_bytes: Uint8Array): unknown => undefined }));
vi.mock("../engine/pdfEngine", () => ({
  openPdf: (bytes: Uint8Array) => engine.open(bytes),
  buildTextLayer: () => ({ render: () => new Promise(() => {}), cancel: () => {} }),
}));

let opener: ReturnType<typeof fakeOpener>;
const letter: [number, number] = [612, 792];

beforeEach(() => {
  opener = fakeOpener();
  engine.open = opener.open;
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

function view(overrides: Partial<PdfDocumentViewProps> = {}) {
  const props: PdfDocumentViewProps = {
    fileData: new Uint8Array([37, 80, 68, 70]),
    fileName: "paper.pdf",
    filePath: "/home/ada/paper.pdf",
    annotations: [],
    onCreate: async () => {},
    onDelete: async () => {},
    onAnnotationClick: () => {},
    onHoverAnnotation: () => {},
    hoveredAnnotationId: null,
    activeAnnotationId: null,
    selectedColor: "#E8A547",
    brushWidth: 0.0028,
    opacity: 0.5,
    tool: "highlight",
    ...overrides,
  };
  return { props, ...mount(<PdfDocumentView {...props} />) };
}

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

async function arrive(index: number, sizes: [number, number][], more?: object) {
  await act(async () => opener.openings[index].arrive(sizes, more));
  await settle();
}

const text = (root: Element, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const button = (root: Element, label: string) => root.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
const pageCount = (root: Element) => root.querySelectorAll("[data-page-number]").length;

describe("PdfDocumentView", () => {
  it("shows the file name and Loading… with an empty area until the pages are known", async () => {
    const { container, props } = view();
    expect(text(container, ".viewer-controls .file-name")).toEqual(["paper.pdf"]);
    expect(text(container, ".viewer-controls .label")).toEqual(["Loading…"]);
    expect(container.querySelector(".viewer-canvas")!.childElementCount).toBe(0);
    expect(opener.openings[0].bytes).toEqual(props.fileData);
    expect(opener.openings[0].bytes).not.toBe(props.fileData);

    await arrive(0, [letter, letter, [792, 612]]);
    expect(text(container, ".viewer-controls .label")).toEqual(["1 / 3", "125%"]);
    expect(pageCount(container)).toBe(3);
    expect(button(container, "Previous page").disabled).toBe(true);
    expect(button(container, "Next page").disabled).toBe(false);
    const frame = container.querySelector<HTMLElement>('[data-page-number="3"] .page-frame')!;
    expect(frame.style.width).toBe("calc(792px * var(--page-zoom))");
  });

  it("a one-page document shows 1 / 1 with both arrows disabled", async () => {
    const { container } = view();
    await arrive(0, [letter]);
    expect(text(container, ".viewer-controls .label")[0]).toBe("1 / 1");
    expect([button(container, "Previous page").disabled, button(container, "Next page").disabled]).toEqual([true, true]);
    const labels = [...container.querySelectorAll(".viewer-controls button")].map((b) => [b.textContent, b.getAttribute("aria-label"), b.getAttribute("title")]);
    expect(labels).toEqual([
      ["☰", "Outline", "This document has no outline"],
      ["⌕", "Find in document", "Find in document (Ctrl+Shift+F)"],
      ["‹", "Previous page", null],
      ["1 / 1", null, "Go to page"],
      ["›", "Next page", null],
      ["−", "Zoom out", null],
      ["+", "Zoom in", null],
      ["↺", "Reset zoom", null],
    ]);
  });

  it("zooms in quarters between 50% and 400% and resets to 125%", async () => {
    const { container } = view();
    await arrive(0, [letter]);
    const zoomLabel = () => text(container, ".viewer-controls .label")[1];
    for (let i = 0; i < 5; i++) click(button(container, "Zoom out"));
    expect(zoomLabel()).toBe("50%");
    expect(container.querySelector<HTMLElement>(".viewer-canvas")!.style.getPropertyValue("--page-zoom")).toBe("0.5");
    for (let i = 0; i < 15; i++) click(button(container, "Zoom in"));
    expect(zoomLabel()).toBe("400%");
    click(button(container, "Reset zoom"));
    expect(zoomLabel()).toBe("125%");
  });

  it.each([
    ["PasswordException", "No password given", "This PDF is password-protected. Kest cannot open protected documents."],
    ["InvalidPDFException", "Invalid PDF structure.", "This PDF cannot be opened: the file is damaged or is not a PDF."],
  ])("a document the engine rejects (%s) says why instead of loading forever", async (name, message, shown) => {
    const { container } = view();
    await act(async () => opener.openings[0].fail(name, message));
    await settle();
    expect(text(container, ".viewer-message")).toEqual([shown]);
    expect(text(container, ".viewer-controls .label")).toEqual([]);
    expect(text(container, ".viewer-controls .file-name")).toEqual(["paper.pdf"]);
  });

  it("a document without pages says so", async () => {
    const { container } = view();
    await arrive(0, []);
    expect(text(container, ".viewer-message")).toEqual(["This PDF has no pages."]);
    expect(opener.openings[0].destroy).toHaveBeenCalled();
  });

  it("goes to a page by scrolling smoothly to 24 px above its top, for every jump request", async () => {
    const { container, props, rerender } = view();
    await arrive(0, [letter, letter, letter, letter, letter]);
    const area = container.querySelector<HTMLElement>(".viewer-canvas")!;
    const scrollTo = vi.fn();
    area.scrollTo = scrollTo as typeof area.scrollTo;
    area.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 60, width: 800, height: 600 });
    container.querySelectorAll<HTMLElement>("[data-page-number]").forEach((page, index) => {
      page.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 60 + 32 + index * 1022, width: 765, height: 990 });
    });

    click(button(container, "Next page"));
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 32 + 1022 - 24, behavior: "smooth" });

    rerender(<PdfDocumentView {...props} jumpToPage={4} jumpKey={1} />);
    await settle();
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 32 + 3 * 1022 - 24, behavior: "smooth" });
    rerender(<PdfDocumentView {...props} jumpToPage={4} jumpKey={2} />);
    await settle();
    expect(scrollTo).toHaveBeenCalledTimes(3);

    rerender(<PdfDocumentView {...props} jumpToPage={9} jumpKey={3} />);
    await settle();
    expect(scrollTo).toHaveBeenCalledTimes(3);
  });

  it("stands only the pages near the view of a long document, with space for the rest, and follows the scroll and jumps", async () => {
    const { container, props, rerender } = view();
    const area = container.querySelector<HTMLElement>(".viewer-canvas")!;
    Object.defineProperty(area, "clientHeight", { value: 600, configurable: true });
    await arrive(0, Array.from({ length: 2000 }, () => letter));
    // Without the style sheet the column has no padding or gap: page n starts at (n - 1) × 990.
    const standing = () => [...container.querySelectorAll<HTMLElement>("[data-page-number]")].map((page) => Number(page.dataset.pageNumber));
    const space = () => [...area.querySelectorAll<HTMLElement>(".page-space")].map((element) => element.style.height);
    expect(standing()[0]).toBe(1);
    expect(standing().length).toBeLessThan(25);
    expect(space()).toEqual([`${(2000 - standing().at(-1)!) * 990}px`]);

    area.scrollTop = 1000 * 990;
    await act(async () => void area.dispatchEvent(new Event("scroll")));
    const [first, last] = [standing()[0]!, standing().at(-1)!];
    expect(first).toBeLessThanOrEqual(1000);
    expect(last).toBeGreaterThanOrEqual(1002);
    expect(last - first).toBeLessThan(25);
    expect(space()).toEqual([`${(first - 1) * 990}px`, `${(2000 - last) * 990}px`]);
    expect(text(container, ".viewer-controls .label")[0]).toBe("1001 / 2000");

    // A page far from the view is gone to by its place in the layout.
    const scrollTo = vi.fn();
    area.scrollTo = scrollTo as typeof area.scrollTo;
    rerender(<PdfDocumentView {...props} jumpToPage={1800} jumpKey={1} />);
    await settle();
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 1799 * 990 - 24, behavior: "smooth" });
  });

  it("ignores a jump request that arrives while loading, and does not retry it", async () => {
    const scrollTo = vi.spyOn(Element.prototype, "scrollTo").mockImplementation(() => {});
    const { container, props, rerender } = view();
    rerender(<PdfDocumentView {...props} jumpToPage={2} jumpKey={1} />);
    await settle();
    await arrive(0, [letter, letter]);
    expect(pageCount(container)).toBe(2);
    expect(scrollTo).not.toHaveBeenCalled();
  });

  it("follows the page nearest the middle of the visible area on scroll events", async () => {
    const { container } = view();
    await arrive(0, [letter, letter, letter]);
    const area = container.querySelector<HTMLElement>(".viewer-canvas")!;
    // Without the style sheet the area has no padding or gap: pages at 0, 990 and 1980.
    Object.defineProperty(area, "clientHeight", { value: 600, configurable: true });
    area.scrollTop = 1500;
    await act(async () => void area.dispatchEvent(new Event("scroll")));
    expect(text(container, ".viewer-controls .label")[0]).toBe("2 / 3");
    area.scrollTop = 1700;
    await act(async () => void area.dispatchEvent(new Event("scroll")));
    expect(text(container, ".viewer-controls .label")[0]).toBe("3 / 3");
    expect(button(container, "Next page").disabled).toBe(true);
  });

  it("on a new file releases the old document at once, keeps its pages until the new ones are known, and keeps the zoom", async () => {
    const { container, props, rerender } = view();
    await arrive(0, [letter, letter, letter]);
    click(button(container, "Zoom in"));

    rerender(<PdfDocumentView {...props} fileData={new Uint8Array([1, 2, 3])} fileName="other.pdf" />);
    await settle();
    expect(opener.openings[0].destroy).toHaveBeenCalled();
    expect(pageCount(container)).toBe(3);

    await arrive(1, [letter, letter]);
    expect(pageCount(container)).toBe(2);
    expect(text(container, ".viewer-controls .label")).toEqual(["1 / 2", "150%"]);
  });

  it("abandons a load overtaken by a newer one, and releases the document when removed", async () => {
    const { container, props, rerender } = view();
    rerender(<PdfDocumentView {...props} fileData={new Uint8Array([9])} />);
    await settle();
    expect(opener.openings[0].destroy).toHaveBeenCalled();
    await arrive(0, [letter, letter, letter, letter]);
    expect(text(container, ".viewer-controls .label")).toEqual(["Loading…"]);
    await arrive(1, [letter]);
    expect(text(container, ".viewer-controls .label")[0]).toBe("1 / 1");

    rerender(<div />);
    expect(opener.openings[1].destroy).toHaveBeenCalled();
  });

  describe("outline", () => {
    // Pages are objects 10 0 R, 20 0 R, …; every entry shows its whole page.
    const entry = (title: string, page: number, items: object[] = []) => ({ title, dest: [{ num: page * 10, gen: 0 }, { name: "Fit" }], url: null, items });
    const engine = (outline: object[] | null) => ({
      getOutline: async () => outline,
      cachedPageNumber: ({ num }: { num: number }) => num / 10,
      getPageIndex: async ({ num }: { num: number }) => num / 10 - 1,
      getDestination: async () => null,
    });
    const rows = (root: Element) => text(root, ".outline-row .outline-title");

    it("opens with its button and with Ctrl+Shift+O, the first level shown and a branch expandable", async () => {
      const { container } = view();
      await arrive(0, [letter, letter, letter, letter], engine([entry("One", 1), entry("Two", 2, [entry("Two A", 3), entry("Two B", 4)])]));
      expect(container.querySelector(".outline-panel")).toBeNull();
      expect(button(container, "Outline").disabled).toBe(false);

      click(button(container, "Outline"));
      await settle();
      expect(rows(container)).toEqual(["One", "Two"]);
      expect(text(container, ".outline-row .outline-page")).toEqual(["1", "2"]);
      click(button(container, "Expand Two"));
      expect(rows(container)).toEqual(["One", "Two", "Two A", "Two B"]);

      pressKey(document.body, "O", { ctrlKey: true, shiftKey: true });
      expect(container.querySelector(".outline-panel")).toBeNull();
      pressKey(document.body, "O", { ctrlKey: true, shiftKey: true });
      expect(container.querySelector(".outline-panel")).not.toBeNull();
    });

    it("goes to an entry's page when it is clicked", async () => {
      const { container } = view();
      await arrive(0, [letter, letter, letter], engine([entry("One", 1), entry("Three", 3)]));
      click(button(container, "Outline"));
      await settle();
      const area = container.querySelector<HTMLElement>(".viewer-canvas")!;
      const scrolled = vi.spyOn(area, "scrollTo");
      click([...container.querySelectorAll<HTMLElement>(".outline-title")].find((row) => row.textContent === "Three")!);
      await settle();
      // Page 3 lies below two pages of 792 × 1.25 px and their gaps; the test document has no padding or gap.
      expect(scrolled).toHaveBeenCalledWith({ top: 2 * 792 * 1.25 - 24, behavior: "instant" });
    });

    it.each([
      ["no outline", null],
      ["an empty outline", []],
    ])("disables the button for a document with %s", async (_, outline) => {
      const { container } = view();
      await arrive(0, [letter], engine(outline));
      expect(button(container, "Outline").disabled).toBe(true);
      expect(button(container, "Outline").title).toBe("This document has no outline");
      pressKey(document.body, "O", { ctrlKey: true, shiftKey: true });
      expect(container.querySelector(".outline-panel")).toBeNull();
    });
  });
});
