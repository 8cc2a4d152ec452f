// Highlight and region gestures by real pointer and keys in the real web view:
// what the selection paints, where a drag that ends between lines leaves it, and
// a tool changed in the middle of a drag.
import Database from "better-sqlite3";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { clickText, openThroughDialog, wordBox } from "./support/page";
import { pagesPdf } from "./support/pdfPages";

function storedTexts(kest: Kest): string[] {
  const db = new Database(join(kest.profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
  try {
    return (db.prepare("SELECT selectedText FROM annotations ORDER BY createdAt").all() as Array<{ selectedText: string }>).map(
      (row) => row.selectedText,
    );
  } finally {
    db.close();
  }
}

const cards = (kest: Kest) => kest.execute<number>("return document.querySelectorAll('.note-card').length");

describe("gestures on a title page", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
    // A large title, then two lines of smaller text with a blank between them.
    const path = join(kest.profile.root, "title.pdf");
    writeFileSync(
      path,
      pagesPdf([
        {
          runs: [
            { text: "Grand Title Line", size: 40, top: 110 },
            { text: "Anchor words of the second line", size: 14, top: 170 },
            { text: "Third line follows after a blank", size: 14, top: 215 },
          ],
        },
      ]),
    );
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span') && document.querySelector('.page-frame canvas').width > 0");
  });
  afterAll(async () => {
    await kest?.quit();
  });
  beforeEach(async () => {
    await clickText(kest, ".segmented button", "Highlight");
  });

  it("paints selected runs transparent: only the background tints, no glyphs of the text layer show", async () => {
    const word = await wordBox(kest, "Anchor");
    await kest.pointer(["move", word.left + 3, word.top + word.height / 2], ["down"]);
    try {
      await kest.waitFor("document.getSelection().toString() === 'Anchor'");
      const painted = await kest.execute<{ color: string; background: string }>(
        `const span = [...document.querySelectorAll('.pdf-text-layer span')].find((s) => s.textContent.startsWith('Anchor'));
         const style = getComputedStyle(span, '::selection');
         return { color: style.color, background: style.backgroundColor };`,
      );
      expect(painted.color).toBe("rgba(0, 0, 0, 0)");
      expect(painted.background).not.toBe("rgba(0, 0, 0, 0)");
    } finally {
      await kest.pointer(["up"]);
    }
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
  });

  it("a drag from a word into the blank below its line keeps the selection on that word", async () => {
    const before = await cards(kest);
    const anchor = await wordBox(kest, "Anchor");
    const third = await wordBox(kest, "Third");
    const gap = (anchor.top + anchor.height + third.top) / 2;
    // Where the drag ends WebKit's caret hit test answers a position in the title, lines away.
    expect(
      await kest.execute<string | null>(
        "return document.caretRangeFromPoint(arguments[0], arguments[1])?.startContainer.textContent ?? null",
        anchor.left + 160,
        gap,
      ),
    ).toBe("Grand Title Line");
    await kest.pointer(
      ["move", anchor.left + 3, anchor.top + anchor.height / 2],
      ["down"],
      ["move", anchor.left + 60, gap - 2],
      ["move", anchor.left + 140, gap],
      ["move", anchor.left + 160, gap],
    );
    try {
      expect(await kest.execute("return document.getSelection().toString()")).toBe("Anchor");
    } finally {
      await kest.pointer(["up"]);
    }
    await kest.waitFor(`document.querySelectorAll('.note-card').length === ${before + 1}`);
    expect(storedTexts(kest).at(-1)).toBe("Anchor");
  });

  it.each([
    ["a highlight drag", "Highlight", "r"],
    ["a region drag", "Region", "h"],
  ])("%s cut short by a tool key creates nothing and leaves no selection or rubber band", async (_, tool, key) => {
    await clickText(kest, ".segmented button", tool);
    const before = await cards(kest);
    const from = await wordBox(kest, "Third");
    const to = await wordBox(kest, "blank");
    await kest.pointer(["move", from.left + 3, from.top + from.height / 2], ["down"], ["move", to.left + 10, to.top + 20]);
    try {
      kest.keys(key);
      await kest.waitFor(`!document.querySelector('.segmented button.active')?.textContent.includes(${JSON.stringify(tool)})`);
      await kest.pointer(["move", to.left + 20, to.top + 30]);
      expect(await kest.execute("return document.getSelection().rangeCount")).toBe(0);
      expect(await kest.execute("return document.querySelectorAll('.annotation-layer > div:not(.ann-rect, .ann-region)').length")).toBe(0);
    } finally {
      await kest.pointer(["up"]);
    }
    await new Promise((r) => setTimeout(r, 500));
    expect(await cards(kest)).toBe(before);
  });
});
