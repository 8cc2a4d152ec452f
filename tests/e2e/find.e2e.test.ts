// Find in the document with real keys: the field, the count, the current match brought into
// view, folded matching (case, accents, hyphenated line ends), a highlight made from a match,
// and the page text kept in the database.
import Database from "better-sqlite3";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { openThroughDialog } from "./support/page";
import { pagesPdf } from "./support/pdfPages";

/** The page of the current match's tint, if the tint lies wholly inside the scrolling area. */
const currentMatchPageInView = (kest: Kest) =>
  kest.execute<number | null>(`
    const tint = document.querySelector('.find-match.current');
    if (!tint) return null;
    const area = document.querySelector('.viewer-canvas').getBoundingClientRect();
    const r = tint.getBoundingClientRect();
    const inside = r.top >= area.top && r.bottom <= area.bottom && r.left >= area.left && r.right <= area.right;
    return inside ? Number(tint.closest('[data-page-number]').dataset.pageNumber) : null;`);

/** Waits out the scroll until the current match lies wholly in view on `page`. */
async function waitForMatchInView(kest: Kest, page: number): Promise<void> {
  const deadline = Date.now() + 10_000;
  let seen: number | null = null;
  while (Date.now() < deadline) {
    seen = await currentMatchPageInView(kest);
    if (seen === page) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  expect(seen, "the page of the current match in view").toBe(page);
}

async function waitForCount(kest: Kest, expected: string): Promise<void> {
  await kest.waitFor(`document.querySelector('.find-count')?.textContent === ${JSON.stringify(expected)}`, 30_000);
}

/** Clears the field and types `text` into it, as a user would. */
function retype(kest: Kest, text: string): void {
  kest.keys("ctrl+a", "BackSpace");
  kest.typeText(text);
}

function storedTextPages(kest: Kest): number {
  const db = new Database(join(kest.profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
  try {
    return (db.prepare("SELECT count(*) AS n FROM text_index_pages").get() as { n: number }).n;
  } finally {
    db.close();
  }
}

describe("find in the document", () => {
  let kest: Kest;
  let path: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    path = join(kest.profile.root, "findable.pdf");
    const filler = (n: number) => ({ lines: [`Page ${n} has nothing to find`, "only filler text here"] });
    writeFileSync(
      path,
      pagesPdf([
        filler(1),
        filler(2),
        { lines: ["The quick brown zebra", "runs across page three"] },
        { lines: ["Another zebra on page four"] },
        { lines: ["Un caf\u00e9 cr\u00e8me, s'il vous pla\u00eet", "a word broken by hyphen-", "ation at the line end"] },
      ]),
    );
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("finds a word on page 3 from page 1, shows 1 / N, and Enter goes on, wrapping round", async () => {
    kest.keys("slash");
    await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Find in document'");
    kest.typeText("zebra");
    await waitForCount(kest, "1 / 2");
    await kest.waitFor("document.querySelector('.viewer-controls .group .label')?.textContent === '3 / 5'");
    await waitForMatchInView(kest, 3);

    kest.keys("Return");
    await waitForCount(kest, "2 / 2");
    await kest.waitFor("document.querySelector('.find-match.current')?.closest('[data-page-number=\"4\"]')");
    await kest.waitFor("document.querySelector('.viewer-controls .group .label')?.textContent === '4 / 5'");

    kest.keys("Return");
    await waitForCount(kest, "1 / 2");
    kest.keys("shift+Return");
    await waitForCount(kest, "2 / 2");
    kest.keys("F3");
    await waitForCount(kest, "1 / 2");
    await kest.waitFor("document.querySelector('.find-match.current')?.closest('[data-page-number=\"3\"]')");
  });

  it.each([
    ["without its accents or case", "CREME", "creme"],
    ["across a hyphenated line end", "hyphenation", "hyphenation"],
    ["typed with the hyphen that broke it at the line end", "hyphen-ation", "hyphen-ation"],
    ["with any white space between words", "cafe   creme", "cafe creme"],
  ])("finds a word %s", async (_, typed) => {
    retype(kest, typed);
    await waitForCount(kest, "1 / 1");
    await kest.waitFor("document.querySelector('.find-match.current')?.closest('[data-page-number=\"5\"]')");
    await waitForMatchInView(kest, 5);
  });

  it("says so when nothing matches, and shows no tints", async () => {
    retype(kest, "okapi");
    await waitForCount(kest, "No matches");
    expect(await kest.execute("return document.querySelectorAll('.find-match').length")).toBe(0);
  });

  it("turns the current match into a highlight of its whole word with Ctrl+Enter", async () => {
    retype(kest, "hyphenat");
    await waitForCount(kest, "1 / 1");
    await kest.waitFor("document.querySelector('.find-match.current')");
    kest.keys("ctrl+Return");
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    // Page 5's marks layer now holds a drawing (it has no backing store while the page has no marks).
    await kest.waitFor("document.querySelector('[data-page-number=\"5\"] .marks-layer')?.width > 0");
    const text = await kest.execute<string>("return document.querySelector('.note-card').textContent");
    expect(text).toContain("hyphen-ation");
  });

  it("closes with Escape, giving the keys back to the document and removing the tints", async () => {
    kest.keys("Escape");
    await kest.waitFor("!document.querySelector('.find-field')");
    expect(await kest.execute("return document.activeElement?.classList.contains('viewer-canvas')")).toBe(true);
    expect(await kest.execute("return document.querySelectorAll('.find-match').length")).toBe(0);
    // Reopened with Ctrl+Shift+F, the field keeps its query, selected, and searches again.
    kest.keys("ctrl+shift+f");
    await waitForCount(kest, "1 / 1");
    const selected = "const field = document.activeElement; return field.value.slice(field.selectionStart, field.selectionEnd);";
    expect(await kest.execute(selected)).toBe("hyphenat");
    kest.keys("Escape");
  });

  it("keeps every page's text in the database for the next run", async () => {
    const deadline = Date.now() + 30_000;
    while (storedTextPages(kest) < 5 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 200));
    expect(storedTextPages(kest)).toBe(5);

    kest = await kest.restart();
    await openThroughDialog(kest, path);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    kest.keys("ctrl+shift+f");
    await kest.waitFor("document.activeElement?.getAttribute('aria-label') === 'Find in document'");
    kest.typeText("zebra");
    await waitForCount(kest, "1 / 2");
    expect(storedTextPages(kest)).toBe(5);
  });
});
