// Moving through a PDF in the real app: its outline, its links (internal, and a web address handed to
// the host), back and forward through jumps, paging keys and a typed page number.
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest, profileEnv } from "./support/kest";
import { navigationPdf, type NavigationPageSpec } from "./support/navigationPdf";
import { cardCount, clickText, openThroughDialog, wordBox } from "./support/page";

const webAddress = "https://example.org/kest-manual?part=2";

// Twelve pages; page 2 is a table of contents with an internal link and a web link.
const pages: NavigationPageSpec[] = Array.from({ length: 12 }, (_, i) => ({ lines: [`Heading of page ${i + 1}`, "Body text of the page"] }));
pages[1] = {
  lines: ["Contents", "Chapter three begins here", "Read the manual online"],
  links: [
    { line: 1, toPage: 10, top: 700 },
    { line: 2, url: webAddress },
  ],
};
const outline = [
  { title: "Chapter 1", toPage: 1 },
  { title: "Chapter 2", toPage: 4, items: [{ title: "Section 2.1", toPage: 5 }, { title: "Section 2.2", named: "section-2-2" }] },
  { title: "Chapter 3", toPage: 10, top: 600 },
];

const indicator = (kest: Kest) => kest.execute<string>("return document.querySelector('.viewer-controls .page-indicator')?.textContent ?? ''");
const onPage = (kest: Kest, page: number) => kest.waitFor(`document.querySelector('.viewer-controls .page-indicator')?.textContent === '${page} / 12'`);
const scrollTop = (kest: Kest) => kest.execute<number>("return document.querySelector('.viewer-canvas').scrollTop");
const toTop = (kest: Kest) => kest.execute("document.querySelector('.viewer-canvas').scrollTop = 0");
/** Where `text` lies on screen, relative to the top of the scrolling area, once its page is drawn. */
const textTop = async (kest: Kest, text: string) => {
  await kest.waitFor(`[...document.querySelectorAll('.pdf-text-layer span')].some((s) => s.textContent.includes(${JSON.stringify(text)}))`);
  const box = await wordBox(kest, text);
  return box.top - (await kest.execute<number>("return document.querySelector('.viewer-canvas').getBoundingClientRect().top"));
};

/** A real click with Ctrl held, through the X server. */
function ctrlClick(kest: Kest, x: number, y: number, button = 1) {
  const done = spawnSync(
    "xdotool",
    ["mousemove", String(Math.round(x)), String(Math.round(y)), "sleep", "0.05", "keydown", "ctrl", "sleep", "0.05", "click", String(button), "sleep", "0.05", "keyup", "ctrl"],
    { env: profileEnv(kest.profile), encoding: "utf8" },
  );
  if (done.status !== 0) throw new Error(`xdotool failed: ${done.stderr}`);
}

async function linkPoint(kest: Kest, word: string) {
  const box = await wordBox(kest, word);
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}

describe("navigating a PDF", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
    const path = join(kest.profile.root, "manual.pdf");
    writeFileSync(path, navigationPdf(pages, outline, { "section-2-2": 7 }));
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.viewer-controls .page-indicator')?.textContent === '1 / 12'");
    await kest.waitFor("!document.querySelector('button[aria-label=\"Outline\"]').disabled");
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("opens the outline, nested entries included, on the right pages and marks the current section", async () => {
    // The document just opened has the keys, not the button that opened it (Space would press it again).
    expect(await kest.execute("return document.activeElement?.classList.contains('viewer-canvas')")).toBe(true);
    await kest.click('button[aria-label="Outline"]');
    await kest.waitFor("document.querySelectorAll('.outline-row').length === 3");
    await kest.click('button[aria-label="Expand Chapter 2"]');
    await kest.waitFor("document.querySelectorAll('.outline-row').length === 5");

    await clickText(kest, ".outline-title", "Section 2.2");
    await onPage(kest, 7);
    await kest.waitFor("document.querySelector('.outline-row.current')?.textContent.includes('Section 2.2')");

    await clickText(kest, ".outline-title", "Chapter 3");
    await onPage(kest, 10);
    // The entry's top edge (600 pt of 792, from the bottom) sits at the top of the area.
    expect(await textTop(kest, "Heading of page 10")).toBeLessThan(0);
    await kest.waitFor("document.querySelector('.outline-row.current')?.textContent.includes('Chapter 3')");

    // Alt+Left walks back through both jumps, Alt+Right forward again.
    kest.keys("alt+Left");
    await onPage(kest, 7);
    kest.keys("alt+Left");
    await onPage(kest, 1);
    kest.keys("alt+Right");
    await onPage(kest, 7);

    kest.keys("ctrl+shift+o");
    await kest.waitFor("!document.querySelector('.outline-panel')");
  });

  it("walks the outline by keys as a tree, keeps the zoom, and leaves Space to the pages after its button", async () => {
    await toTop(kest);
    await onPage(kest, 1);
    const focused = () => kest.execute<string | null>("return document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.className ?? null");
    const zoomLabel = () => kest.execute<string>("return [...document.querySelectorAll('.viewer-controls .label')].at(-1).textContent");
    kest.keys("ctrl+shift+o");
    await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Chapter 1'");
    // Opening the outline changes the room, never the reader's zoom.
    expect(await zoomLabel()).toBe("125%");

    kest.keys("Down", "Right", "Right");
    await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Section 2.1'");
    kest.keys("Left", "Left");
    await kest.waitFor("document.querySelector('[role=treeitem][aria-label=\"Chapter 2\"]')?.getAttribute('aria-expanded') === 'false'");
    kest.keys("End", "Return");
    await onPage(kest, 10);
    expect(await focused()).toBe("Chapter 3");
    kest.keys("Escape");
    await kest.waitFor("document.activeElement?.classList.contains('viewer-canvas')");
    kest.keys("alt+Left");
    await onPage(kest, 1);

    kest.keys("ctrl+shift+o");
    await kest.waitFor("!document.querySelector('.outline-panel')");
    // The button pressed with the pointer does not keep the focus: Space pages instead of closing the panel.
    await kest.click('button[aria-label="Outline"]');
    await kest.waitFor("!!document.querySelector('.outline-panel')");
    kest.keys("space");
    await onPage(kest, 2);
    expect(await kest.execute("return !!document.querySelector('.outline-panel')")).toBe(true);
    expect(await zoomLabel()).toBe("125%");
    await kest.click('button[aria-label="Outline"]');
    await kest.waitFor("!document.querySelector('.outline-panel')");
  });

  it("at the narrow width lays the outline over the pages and closes it once an entry is gone to, the keys back on the pages", async () => {
    await toTop(kest);
    await onPage(kest, 1);
    const panelLiesOver = "getComputedStyle(document.querySelector('.outline-panel')).position === 'absolute'";
    try {
      await kest.session.setWindowRect({ width: 880, height: 840 });
      await kest.waitFor("innerWidth === 880");
      // By the pointer.
      await kest.click('button[aria-label="Outline"]');
      await kest.waitFor("document.querySelectorAll('.outline-row').length === 3");
      expect(await kest.execute(`return ${panelLiesOver}`)).toBe(true);
      await clickText(kest, ".outline-title", "Chapter 3");
      await onPage(kest, 10);
      await kest.waitFor("!document.querySelector('.outline-panel')");
      expect(await kest.execute("return document.activeElement?.classList.contains('viewer-canvas')")).toBe(true);
      kest.keys("alt+Left");
      await onPage(kest, 1);

      // By the keys: the tree has them while open, the pages once the entry is gone to.
      kest.keys("ctrl+shift+o");
      await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Chapter 1'");
      kest.keys("Down", "Right", "Down", "Return");
      await onPage(kest, 5);
      await kest.waitFor("!document.querySelector('.outline-panel')");
      await kest.waitFor("document.activeElement?.classList.contains('viewer-canvas')");
      kest.keys("Next");
      await onPage(kest, 6);

      // A branch opened or closed is no entry gone to: the panel stays.
      kest.keys("ctrl+shift+o");
      await kest.waitFor("document.activeElement?.getAttribute('role') === 'treeitem'");
      kest.keys("Home", "Right", "Left");
      await kest.waitFor("document.querySelector('[role=treeitem][aria-label=\"Chapter 1\"]') !== null");
      expect(await kest.execute("return !!document.querySelector('.outline-panel')")).toBe(true);

      // Beside the pages, the panel stays open after an entry is gone to.
      await kest.session.setWindowRect({ width: 1280, height: 840 });
      await kest.waitFor("innerWidth === 1280");
      expect(await kest.execute(`return ${panelLiesOver}`)).toBe(false);
      await clickText(kest, ".outline-title", "Chapter 3");
      await onPage(kest, 10);
      expect(await kest.execute("return !!document.querySelector('.outline-panel')")).toBe(true);
      await kest.click('button[aria-label="Outline"]');
      await kest.waitFor("!document.querySelector('.outline-panel')");
    } finally {
      await kest.session.setWindowRect({ width: 1280, height: 840 });
    }
  });

  it("follows an internal link with Ctrl+click under Highlight, making no mark, and shows its target on hover", async () => {
    await toTop(kest);
    await kest.execute("document.querySelector('[data-page-number=\"2\"]').scrollIntoView()");
    await onPage(kest, 2);
    const at = await linkPoint(kest, "three");
    await kest.pointer(["move", at.x, at.y], ["move", at.x + 2, at.y]);
    await kest.waitFor("document.querySelector('[data-page-number=\"2\"] .page-frame')?.title === 'Page 10'");

    ctrlClick(kest, at.x, at.y);
    await onPage(kest, 10);
    expect(await cardCount(kest)).toBe(0);
    kest.keys("alt+Left");
    await onPage(kest, 2);
  });

  it("follows an internal link with a plain click when the tool makes nothing of it", async () => {
    kest.keys("e");
    const at = await linkPoint(kest, "three");
    await kest.clickAt(at.x, at.y);
    await onPage(kest, 10);
    kest.keys("alt+Left");
    await onPage(kest, 2);
  });

  it("hands a web link to the host and never navigates the app", async () => {
    const at = await linkPoint(kest, "online");
    await kest.clickAt(at.x, at.y);
    await kest.waitFor("true");
    let links: string[] = [];
    for (let i = 0; i < 40 && links.length === 0; i++) {
      await new Promise((r) => setTimeout(r, 100));
      links = (await kest.callHost<string[]>("automation", "openedLinks")).value ?? [];
    }
    expect(links).toEqual([webAddress]);
    expect(await kest.session.url()).toBe("kest://app/index.html");
    kest.keys("h");
  });

  it("pages by a screen with Page Down, goes to the last page with End and the first with Home", async () => {
    await toTop(kest);
    await onPage(kest, 1);
    const screen = await kest.execute<number>("return document.querySelector('.viewer-canvas').clientHeight");
    kest.keys("Next");
    await kest.waitFor(`document.querySelector('.viewer-canvas').scrollTop === ${screen - 40}`);
    await onPage(kest, 2);
    kest.keys("shift+space");
    await kest.waitFor("document.querySelector('.viewer-canvas').scrollTop === 0");
    kest.keys("End");
    await onPage(kest, 12);
    kest.keys("Home");
    await onPage(kest, 1);
  });

  it("goes to a typed page number, clamps one out of range, and cancels with Escape", async () => {
    await kest.click(".viewer-controls .page-indicator");
    await kest.waitFor("document.activeElement?.classList.contains('page-number-input')");
    kest.typeText("6");
    kest.keys("Return");
    await onPage(kest, 6);

    await kest.click(".viewer-controls .page-indicator");
    kest.typeText("400");
    kest.keys("Return");
    await onPage(kest, 12);

    await kest.click(".viewer-controls .page-indicator");
    kest.typeText("3");
    kest.keys("Escape");
    await kest.waitFor("!document.querySelector('.page-number-input')");
    expect(await indicator(kest)).toBe("12 / 12");
  });

  it("leaves the reading keys to a text field", async () => {
    await kest.click(".toolbar .search input");
    const before = await scrollTop(kest);
    kest.keys("Home", "Prior", "space");
    await new Promise((r) => setTimeout(r, 300));
    expect(await scrollTop(kest)).toBe(before);
    expect(await indicator(kest)).toBe("12 / 12");
  });
});
