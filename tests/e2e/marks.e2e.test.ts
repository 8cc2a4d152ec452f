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
    const [request] = await kest.dialogRequests();
    expect(request).toMatchObject({ kind: "open", filters: [{ name: "Documents" }] });
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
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

  it("brings the marks back from the database after a restart", async () => {
    expect(existsSync(join(kest.profile.config, "com.kest.app", "kest.db"))).toBe(true);
    kest = await kest.restart();
    await openThroughDialog(kest, pdf);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");
    expect(await cardCount(kest)).toBe(2);
  });
});
