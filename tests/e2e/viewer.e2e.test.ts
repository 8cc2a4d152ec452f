// The PDF viewer in the real web view: navigation, multi-line highlights, erasing,
// quick zoom changes, and damaged or unusual documents generated here.
import Database from "better-sqlite3";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";
import { clickText, openThroughDialog, wordBox } from "./support/page";
import { encryptWithUserPassword, pagesPdf, withoutCrossReference, type PageSpec } from "./support/pdfPages";

const controls = (kest: Kest) => kest.execute<string>("return document.querySelector('.viewer-controls')?.textContent ?? ''");

function storedHighlights(kest: Kest): Array<{ id: string; rects: string }> {
  const db = new Database(join(kest.profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
  try {
    return db.prepare("SELECT id, rects FROM annotations WHERE type = 'highlight'").all() as Array<{ id: string; rects: string }>;
  } finally {
    db.close();
  }
}

/** Opens `path` and waits until its name is in the controls bar and it has settled on pages or a message. */
async function open(kest: Kest, path: string, settled: string): Promise<void> {
  await openThroughDialog(kest, path);
  const name = path.split("/").pop();
  await kest.waitFor(`document.querySelector('.viewer-controls .file-name')?.textContent === ${JSON.stringify(name)} && (${settled})`);
  // The area keeps the previous document's scroll position; start each document at its top.
  await kest.execute("document.querySelector('.viewer-canvas').scrollTop = 0");
}

/** True once a text layer holds `word`: the previous document's pages stay on screen until the new ones are known. */
const shows = (word: string) =>
  `[...document.querySelectorAll('.pdf-text-layer span')].some((span) => span.textContent.includes(${JSON.stringify(word)}))`;

describe("PDF viewer", () => {
  let kest: Kest;
  const file = (name: string, bytes: Buffer) => {
    const path = join(kest.profile.root, name);
    writeFileSync(path, bytes);
    return path;
  };
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("shows 1 / 1 with both page arrows disabled for a one-page document", async () => {
    await open(kest, file("single.pdf", pagesPdf([{ lines: ["Only page"] }])), shows("Only"));
    expect(await controls(kest)).toContain("1 / 1");
    const disabled = await kest.execute<boolean[]>(
      `return ['Previous page', 'Next page'].map((label) => document.querySelector('button[aria-label="' + label + '"]').disabled);`,
    );
    expect(disabled).toEqual([true, true]);
  });

  it("places the next page's top 24 px below the area's top with ›", async () => {
    const pages = [1, 2, 3, 4, 5].map((n) => ({ lines: [`Page ${n}`] }));
    await open(kest, file("five.pdf", pagesPdf(pages)), shows("Page 1"));
    for (const expected of ["2 / 5", "3 / 5", "4 / 5"]) {
      await kest.click('button[aria-label="Next page"]');
      await kest.waitFor(`document.querySelector('.viewer-controls').textContent.includes(${JSON.stringify(expected)})`);
    }
    // Wait out the smooth scroll: the gap stops changing.
    const gapOfPage4 = `const area = document.querySelector('.viewer-canvas');
      const page = document.querySelector('[data-page-number="4"]');
      return page.getBoundingClientRect().top - area.getBoundingClientRect().top - area.clientTop;`;
    let gap = Number.NaN;
    for (let i = 0; i < 60; i++) {
      await new Promise((r) => setTimeout(r, 100));
      const now = await kest.execute<number>(gapOfPage4);
      if (now === gap) break;
      gap = now;
    }
    expect(gap).toBeCloseTo(24, 0);
  });

  /** The opacity the page's marks layer has painted at a window position (0 where nothing is drawn). */
  const markPaintAt = (kest: Kest, x: number, y: number) =>
    kest.execute<number>(`
      const layer = document.querySelector('.page-frame .marks-layer');
      if (layer.width === 0) return 0;
      const box = layer.getBoundingClientRect();
      const px = Math.floor((${x} - box.left) * layer.width / box.width);
      const py = Math.floor((${y} - box.top) * layer.height / box.height);
      return layer.getContext('2d').getImageData(px, py, 1, 1).data[3];`);

  it("lays a mixed document out from page 1 at once, then at every page's own size without moving the page in view", async () => {
    const count = 2000;
    const pages = Array.from({ length: count }, (_, i) => ({
      mediaBox: (i % 2 ? [0, 0, 792, 612] : [0, 0, 612, 792]) as PageSpec["mediaBox"],
      lines: [`Sheet ${i + 1}`],
    }));
    await open(kest, file("mixed.pdf", pagesPdf(pages)), `document.querySelector('.viewer-controls').textContent.includes('/ ${count}')`);
    // Only the frames near the view stand: page 1001 is reached by its number first, wherever the
    // layout of the moment (from page 1's size, or with some sizes known) places it.
    const topOf1001 = `(() => {
      const area = document.querySelector('.viewer-canvas');
      return document.querySelector('[data-page-number="1001"]').getBoundingClientRect().top - area.getBoundingClientRect().top;
    })()`;
    await kest.click(".viewer-controls .page-indicator");
    await kest.waitFor("document.activeElement?.classList.contains('page-number-input')");
    kest.typeText("1001");
    kest.keys("Return");
    await kest.waitFor("document.querySelector('[data-page-number=\"1001\"]') !== null");
    // Page 1001 at the top of the view, 10 px below the area's top edge, while sizes may still arrive.
    await kest.execute(`document.querySelector('.viewer-canvas').scrollTop += ${topOf1001} - 10;`);
    // Every size known: 1,000 portrait and 1,000 landscape pages at 125%, 32 px of padding and gaps.
    const fullHeight = 2 * 32 + 1000 * 990 + 1000 * 765 + (count - 1) * 32;
    await kest.waitFor(`Math.abs(document.querySelector('.viewer-canvas').scrollHeight - ${fullHeight}) < 2`, 30_000);
    const standingShapes = `[...document.querySelectorAll('[data-page-number]')].map((page) => {
      const frame = page.querySelector('.page-frame');
      return (frame.offsetWidth > frame.offsetHeight ? 'L' : 'P') === (page.dataset.pageNumber % 2 ? 'P' : 'L');
    })`;
    await kest.waitFor(`${standingShapes}.every(Boolean)`);
    expect(await kest.execute<number>(`return ${topOf1001}`)).toBeCloseTo(10, 0);
    expect(await kest.execute<number>("return document.querySelectorAll('[data-page-number]').length")).toBeLessThan(40);
    expect(await controls(kest)).toContain(`1001 / ${count}`);

    // The last page stands where the space before it ends.
    await kest.execute("const area = document.querySelector('.viewer-canvas'); area.scrollTop = area.scrollHeight;");
    await kest.waitFor("document.querySelector('[data-page-number=\"2000\"]') !== null");
    const endGap = await kest.execute<number>(`
      const area = document.querySelector('.viewer-canvas');
      const last = document.querySelector('[data-page-number="2000"] .page-frame');
      return area.getBoundingClientRect().top + area.clientTop + area.scrollHeight - area.scrollTop - last.getBoundingClientRect().bottom;`);
    expect(endGap).toBeCloseTo(32, 0);
    expect(await controls(kest)).toContain(`${count} / ${count}`);
  });

  describe("a highlight across three lines", () => {
    beforeAll(async () => {
      const lines = ["Alpha one two", "Bravo three four", "Charlie five six"];
      await open(kest, file("lines.pdf", pagesPdf([{ lines }])), shows("Alpha"));
    });

    it("is stored with one rectangle per line", async () => {
      const from = await wordBox(kest, "one");
      const to = await wordBox(kest, "five");
      await kest.pointer(
        ["move", from.left + 2, from.top + from.height / 2],
        ["down"],
        ["move", from.left + 20, from.top + from.height],
        ["move", to.left + 2, to.top + to.height / 2],
        ["move", to.left + 4, to.top + to.height / 2],
        ["up"],
      );
      await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
      const [stored] = storedHighlights(kest);
      expect(JSON.parse(stored.rects)).toHaveLength(3);
      // Each line is painted in the page's marks layer, and the gap beside the last line is not.
      for (const word of ["one", "three", "five"]) {
        const box = await wordBox(kest, word);
        expect(await markPaintAt(kest, box.left + box.width / 2, box.top + box.height / 2)).toBeGreaterThan(0);
      }
      const last = await wordBox(kest, "six");
      expect(await markPaintAt(kest, last.left + last.width + 40, last.top + last.height / 2)).toBe(0);
    });

    it("is deleted whole by Erase on its last rectangle", async () => {
      await clickText(kest, ".segmented button", "Erase");
      const five = await wordBox(kest, "five");
      await kest.pointer(["move", five.left + five.width / 2, five.top + five.height / 2], ["down"], ["up"]);
      await kest.waitFor("document.querySelectorAll('.note-card').length === 0");
      expect(await markPaintAt(kest, five.left + five.width / 2, five.top + five.height / 2)).toBe(0);
      expect(storedHighlights(kest)).toEqual([]);
      await clickText(kest, ".segmented button", "Highlight");
    });
  });

  it("leaves one text layer at the final zoom after two quick zoom changes", async () => {
    await open(kest, file("zoom.pdf", pagesPdf([{ lines: ["Zoom twice quickly"] }])), shows("Zoom"));
    const before = await wordBox(kest, "twice");
    const spanWidth = () => kest.execute<number>("return document.querySelector('.pdf-text-layer span').getBoundingClientRect().width");
    const widthBefore = await spanWidth();
    const spans = await kest.execute<number>("return document.querySelectorAll('.pdf-text-layer span').length");
    const plus = await kest.execute<{ x: number; y: number }>(
      `const r = document.querySelector('button[aria-label="Zoom in"]').getBoundingClientRect();
       return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    );
    await kest.pointer(["move", plus.x, plus.y], ["down"], ["up"], ["down"], ["up"]);
    await kest.waitFor("document.querySelector('.viewer-controls').textContent.includes('175%')");
    await kest.waitFor(`document.querySelector('.pdf-text-layer span')?.getBoundingClientRect().width > ${widthBefore * 1.3}`);
    await new Promise((r) => setTimeout(r, 500));
    expect(await kest.execute("return document.querySelectorAll('.pdf-text-layer').length")).toBe(1);
    expect(await kest.execute("return document.querySelectorAll('.pdf-text-layer span').length")).toBe(spans);
    expect((await wordBox(kest, "twice")).width / before.width).toBeCloseTo(1.75 / 1.25, 1);
    await kest.click('button[aria-label="Reset zoom"]');
  });

  describe("unusual and damaged documents", () => {
    const good = () => file("good.pdf", pagesPdf([{ lines: ["Good document"] }]));
    const sample = pagesPdf([{ lines: ["Sample text"] }, { lines: ["More sample text"] }]);
    const message = "document.querySelector('.viewer-message')";

    const failures: Array<[string, () => string, RegExp]> = [
      ["truncated", () => file("truncated.pdf", sample.subarray(0, 60)), /cannot be opened/],
      ["garbage", () => file("garbage.pdf", Buffer.from("this is not a PDF at all\n".repeat(40))), /damaged or is not a PDF/],
      ["zero pages", () => file("empty.pdf", pagesPdf([])), /no pages/],
      [
        "user password",
        () => encryptWithUserPassword(file("plain.pdf", sample), join(kest.profile.root, "locked.pdf")),
        /password-protected/,
      ],
      ["cross-reference-less", () => file("no-xref.pdf", withoutCrossReference(sample)), /cannot be opened/],
    ];

    it.each(failures)("a %s file says why it cannot be shown, and another file opens afterwards", async (_, make, reason) => {
      await open(kest, make(), message);
      expect(await kest.execute("return document.querySelector('.viewer-message').textContent")).toMatch(reason);
      expect(await controls(kest)).not.toContain("Loading…");
      await open(kest, good(), `${shows("Good")} && !${message}`);
      expect(await controls(kest)).toContain("1 / 1");
    });

    /** The word's box lies inside the page frame and over dark raster pixels. */
    const wordOverInk = (word: string) =>
      kest.execute<{ inside: boolean; ink: number }>(
        `const word = arguments[0];
         for (const span of document.querySelectorAll('.pdf-text-layer span')) {
           const node = span.firstChild, at = node.data.indexOf(word);
           if (at < 0) continue;
           const range = document.createRange();
           range.setStart(node, at); range.setEnd(node, at + word.length);
           const w = range.getBoundingClientRect();
           const frame = span.closest('.page-frame'), f = frame.getBoundingClientRect();
           const canvas = frame.querySelector('canvas'), scale = canvas.width / f.width;
           const data = canvas.getContext('2d').getImageData(
             Math.floor((w.left - f.left) * scale), Math.floor((w.top - f.top) * scale),
             Math.max(1, Math.floor(w.width * scale)), Math.max(1, Math.floor(w.height * scale))).data;
           let ink = 0;
           for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && data[i] < 128) ink++;
           const inside = w.left >= f.left - 1 && w.right <= f.right + 1 && w.top >= f.top - 1 && w.bottom <= f.bottom + 1;
           return { inside, ink };
         }
         return null;`,
        word,
      );

    const geometries: Array<[string, PageSpec, [number, number]]> = [
      ["rotated 90°", { rotate: 90, lines: ["Quarter turn"] }, [792, 612]],
      ["rotated 180°", { rotate: 180, lines: ["Half turn"] }, [612, 792]],
      ["rotated 270°", { rotate: 270, lines: ["Backward turn"] }, [792, 612]],
      ["a media box away from the origin", { mediaBox: [200, 300, 812, 1092], lines: ["Shifted box"] }, [612, 792]],
    ];

    it.each(geometries)("lays the text of a page %s over its glyphs", async (name, page, [width, height]) => {
      const word = page.lines![0].split(" ")[0];
      await open(kest, file(`${name.replace(/\W+/g, "-")}.pdf`, pagesPdf([page])), shows(word));
      await kest.waitFor("document.querySelector('.page-frame canvas').width > 0");
      const frame = await kest.execute<{ width: number; height: number }>(
        "const r = document.querySelector('.page-frame').getBoundingClientRect(); return { width: r.width, height: r.height };",
      );
      expect([frame.width, frame.height]).toEqual([width * 1.25, height * 1.25]);
      const placed = await wordOverInk(word);
      expect(placed.inside).toBe(true);
      expect(placed.ink).toBeGreaterThan(10);
    });

    it("shows a page of 14,400 × 14,400 points at its full size and stays responsive", async () => {
      await open(kest, file("huge.pdf", pagesPdf([{ mediaBox: [0, 0, 14400, 14400], lines: ["Huge page"] }])), shows("Huge"));
      const frame = await kest.execute<number[]>(
        "const r = document.querySelector('.page-frame').getBoundingClientRect(); return [r.width, r.height];",
      );
      expect(frame).toEqual([18000, 18000]);
      await open(kest, good(), shows("Good"));
    });

    it("warns that a scanned page has no text, and finds no word on it to highlight", async () => {
      await kest.execute(
        `window.__kestWarnings = [];
         const warn = console.warn.bind(console);
         console.warn = (...args) => { window.__kestWarnings.push(args.join(' ')); warn(...args); };`,
      );
      await open(kest, file("scanned.pdf", pagesPdf([{ scanned: true }])), "window.__kestWarnings.some((w) => w.includes('0 text spans'))");
      expect(await kest.execute<string[]>("return window.__kestWarnings")).toContain(
        "[kest] page 1 has 0 text spans — this PDF probably has no text layer (scanned image, etc.). Highlight tool can't work on this page.",
      );
      const frame = await kest.execute<{ left: number; top: number }>(
        "const r = document.querySelector('.page-frame').getBoundingClientRect(); return { left: r.left, top: r.top };",
      );
      await kest.pointer(
        ["move", frame.left + 100, frame.top + 120],
        ["down"],
        ["move", frame.left + 300, frame.top + 200],
        ["up"],
      );
      await new Promise((r) => setTimeout(r, 500));
      expect(await kest.execute("return document.querySelectorAll('.note-card').length")).toBe(0);
      expect(storedHighlights(kest)).toEqual([]);
    });
  });
});
