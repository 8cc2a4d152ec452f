// Marks made with real pointer input on a real PDF, stored in the real database,
// and back after a restart.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { Kest } from "./support/kest";
import { boxOf, cardCount, openThroughDialog, wordBox } from "./support/page";

describe("marks on a PDF", () => {
  let kest: Kest;
  let pdf: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    pdf = writeTextPdf(join(kest.profile.root, "paper.pdf"), [
      "The quick brown fox, jumps over",
      "Second page text",
      "Third page",
      "Fourth page",
    ]);
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("opens through the Documents dialog and builds text layers in the web view", async () => {
    await openThroughDialog(kest, pdf);
    // The click's effects come after the click returns: the document shown means the dialog was answered.
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    const [request] = await kest.dialogRequests();
    expect(request).toMatchObject({ kind: "open", filters: [{ name: "Documents" }] });
    expect(await kest.execute("return document.querySelector('.viewer-controls')?.textContent ?? ''")).toContain("1 / 4");
  });

  it("highlights a whole word with its comma from a press inside it", async () => {
    const fox = await wordBox(kest, "fox");
    await kest.pointer(
      ["move", fox.left + 3, fox.top + fox.height / 2],
      ["down"],
      ["move", fox.left + 6, fox.top + fox.height / 2],
      ["up"],
    );
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    expect(await kest.execute("return document.querySelector('.note-card-quote').textContent")).toBe('"fox,"');
  });

  it("draws a region with the Region tool, past the page's right edge", async () => {
    await kest.click(".segmented button:nth-child(3)");
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(
      ["move", page.left + page.width * 0.6, page.top + 200],
      ["down"],
      ["move", page.left + page.width * 0.8, page.top + 260],
      ["move", page.left + page.width + 20, page.top + 300],
      ["up"],
    );
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");
  });

  it("repaints only where a mark changed: a region over the highlight, then undone, and a hover come and gone leave the page's marks as before", async () => {
    // The first page's marks layer as pixels, and a count of the coloured ones.
    const pixels = `const layer = document.querySelector('[data-page-number="1"] .marks-layer');
      const data = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
      let inked = 0, sum = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i + 3]) { inked++; sum = (sum * 31 + data[i] + data[i + 1] * 7 + data[i + 2] * 13 + data[i + 3] * 17) % 1000000007; }
      return { inked, sum };`;
    const before = await kest.execute<{ inked: number; sum: number }>(pixels);
    expect(before.inked).toBeGreaterThan(0);
    const fox = await wordBox(kest, "fox");
    await kest.pointer(["move", fox.left - 10, fox.top - 10], ["down"], ["move", fox.left + fox.width + 30, fox.top + fox.height + 20], ["up"]);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 3");
    expect(await kest.execute<{ inked: number }>(pixels)).not.toEqual(before);
    kest.keys("ctrl+z");
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");
    expect(await kest.execute(pixels)).toEqual(before);

    // Hovering the highlight's card outlines it on the page; leaving takes the outline away again.
    const card = await boxOf(kest, ".note-card");
    await kest.pointer(["move", card.left + card.width / 2, card.top + 10]);
    await kest.waitFor("document.querySelector('.note-card.active') !== null");
    await kest.waitFor(`(() => { ${pixels} })().inked > ${before.inked}`);
    await kest.pointer(["move", card.left + card.width / 2, card.top - 200]);
    await kest.waitFor("document.querySelector('.note-card.active') === null");
    expect(await kest.execute(pixels)).toEqual(before);
  });

  it("brings the marks back from the database after a restart", async () => {
    expect(existsSync(join(kest.profile.config, "com.kest.app", "kest.db"))).toBe(true);
    kest = await kest.restart();
    await openThroughDialog(kest, pdf);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");
    expect(await cardCount(kest)).toBe(2);
  });
});
