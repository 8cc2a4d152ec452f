// Opening what the command line names, the recent files on the welcome screen,
// and the reading position coming back on the next run: the real binary, its
// real database, under automation.
import Database from "better-sqlite3";
import { spawnSync } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { textPdf } from "./fixtures/pdf";
import { Kest, kestBinary, newProfile, type Profile } from "./support/kest";
import { openThroughDialog } from "./support/page";

const shown = (name: string, more = "true") =>
  `document.querySelector('.viewer-controls .file-name')?.textContent === ${JSON.stringify(name)} && (${more})`;
const textShown = (word: string) =>
  `[...document.querySelectorAll('.pdf-text-layer span')].some((span) => span.textContent.includes(${JSON.stringify(word)}))`;
const controls = (kest: Kest) => kest.execute<string>("return document.querySelector('.viewer-controls')?.textContent ?? ''");

function pagesPdf(count: number): Buffer {
  return textPdf(Array.from({ length: count }, (_, i) => `Page number ${i + 1}`));
}

describe("the command line", () => {
  let kest: Kest | undefined;
  afterEach(async () => {
    await kest?.quit();
    kest = undefined;
  });

  it.each([
    [["--help"], 0, /^Usage: kest \[OPTION\.\.\.\] \[FILE\]\n/, ""],
    [["--version"], 0, /^Kest 0\.1\.2\n$/, ""],
    [["--bogus", "paper.pdf"], 2, /^$/, "kest: unknown option: --bogus (kest --help lists the options)\n"],
  ])("kest %j answers with status %i without a window", (args, status, stdout, stderr) => {
    // No display at all: these answers come before anything starts.
    const run = spawnSync(kestBinary, args, { env: { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "" }, encoding: "utf8" });
    expect(run.status).toBe(status);
    expect(run.stdout).toMatch(stdout);
    expect(run.stderr).toBe(stderr);
  });

  it("opens the file it names at its first page; of two it opens the first and says so", async () => {
    const profile = newProfile();
    const first = join(profile.root, "first.pdf");
    const second = join(profile.root, "second.pdf");
    writeFileSync(first, textPdf(["Alpha on page one", "Beta on page two"]));
    writeFileSync(second, textPdf(["Gamma"]));
    kest = await Kest.launch(profile, undefined, { args: [first, second] });
    await kest.waitFor(shown("first.pdf", textShown("Alpha")));
    expect(await controls(kest)).toContain("1 / 2");
    expect(kest.output.text).toContain("kest: Kest shows one file at a time; opening " + first + " and not the 1 other");
  });

  it("gives a file that cannot be read the open command's notice", async () => {
    const profile = newProfile();
    kest = await Kest.launch(profile, undefined, { args: [join(profile.root, "missing.pdf")] });
    await kest.waitFor("document.querySelector('.notice')?.textContent.startsWith('Could not open missing.pdf: failed to open file at path: ')");
    expect(await kest.execute<boolean>("return !!document.querySelector('.welcome')")).toBe(true);
  });
});

function addMarks(profile: Profile, filePath: string, count: number): void {
  const db = new Database(join(profile.config, "com.kest.app", "kest.db"));
  try {
    const insert = db.prepare(
      "INSERT INTO annotations (id, filePath, page, type, color, note, region, createdAt, updatedAt) VALUES (?, ?, 1, 'region', '#E8A547', '', '0.1,0.1,0.2,0.2', ?, ?)",
    );
    const now = new Date().toISOString();
    for (let i = 0; i < count; i++) insert.run(`00000000-0000-4000-8000-00000000000${i}`, filePath, now, now);
  } finally {
    db.close();
  }
}

const recentRows = (kest: Kest) =>
  kest.execute<Array<{ text: string[]; missing: boolean }>>(
    `return [...document.querySelectorAll('.recent-file')].map((row) => ({
       text: [...row.querySelectorAll('.recent-file-open > span')].map((span) => span.textContent),
       missing: row.classList.contains('missing'),
     }));`,
  );

describe("recent files", () => {
  let kest: Kest | undefined;
  afterEach(async () => {
    await kest?.quit();
    kest = undefined;
  });

  it("lists the last files newest first with their marks; a deleted one is dimmed and removable; a click opens one", async () => {
    const profile = newProfile();
    const paths = ["older.pdf", "picture.png", "newest.pdf"].map((name) => join(profile.root, name));
    writeFileSync(paths[0]!, textPdf(["Older document"]));
    writeFileSync(paths[1]!, Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64"));
    writeFileSync(paths[2]!, textPdf(["Newest document"]));
    kest = await Kest.launch(profile);
    for (const path of paths) {
      await openThroughDialog(kest, path);
      await kest.waitFor(shown(path.split("/").pop()!) + " || document.querySelector('.image-view')");
      await kest.execute("return null");
    }
    await kest.waitFor(shown("newest.pdf", textShown("Newest")));
    await kest.quit();

    addMarks(profile, paths[0]!, 2);
    rmSync(paths[1]!);
    kest = await Kest.launch(profile);
    await kest.waitFor("document.querySelectorAll('.recent-file').length === 3");
    expect(await recentRows(kest)).toEqual([
      { text: ["newest.pdf", profile.root, "No marks"], missing: false },
      { text: ["picture.png", profile.root, "Not found"], missing: true },
      { text: ["older.pdf", profile.root, "2 marks"], missing: false },
    ]);
    expect(await kest.execute<string>("return getComputedStyle(document.querySelector('.recent-file.missing .recent-file-name')).opacity")).toBe("0.45");

    await kest.click(".recent-file.missing .recent-file-remove");
    await kest.waitFor("document.querySelectorAll('.recent-file').length === 2");
    await kest.click(".recent-file:nth-child(2) .recent-file-open");
    await kest.waitFor(shown("older.pdf", "document.querySelectorAll('.note-card').length === 2"));
  });
});

describe("the reading position", () => {
  let kest: Kest | undefined;
  afterEach(async () => {
    await kest?.quit();
    kest = undefined;
  });

  it("comes back at the page and zoom of the last run, and at page 1 when the file lost that page", async () => {
    const profile = newProfile();
    const path = join(profile.root, "long.pdf");
    writeFileSync(path, pagesPdf(20));
    kest = await Kest.launch(profile);
    await openThroughDialog(kest, path);
    await kest.waitFor(shown("long.pdf", textShown("Page number 1")));
    await kest.click("button[aria-label='Zoom in']");
    await kest.click("button[aria-label='Zoom in']");
    await kest.waitFor("document.querySelector('.viewer-controls').textContent.includes('175%')");
    await kest.execute("document.querySelectorAll('.page-frame')[6].scrollIntoView({ block: 'start' })");
    await kest.waitFor("document.querySelector('.viewer-controls').textContent.includes('7 / 20')");
    await new Promise((resolve) => setTimeout(resolve, 1000)); // the reader rests: the position is stored

    kest = await kest.restart();
    await openThroughDialog(kest, path);
    await kest.waitFor(shown("long.pdf", "document.querySelector('.viewer-controls').textContent.includes('7 / 20')"));
    expect(await controls(kest)).toContain("175%");
    // Page 7 is the one in view, not merely the number in the bar.
    const seventhTop = await kest.execute<number>(
      "const area = document.querySelector('.viewer-canvas'); return document.querySelectorAll('.page-frame')[6].getBoundingClientRect().top - area.getBoundingClientRect().top;",
    );
    expect(Math.abs(seventhTop)).toBeLessThan(40);

    writeFileSync(path, pagesPdf(3)); // the file changed: it has no page 7 any more
    kest = await kest.restart();
    await openThroughDialog(kest, path);
    // The reader's zoom stays; the page they were on is gone.
    await kest.waitFor(shown("long.pdf", "document.querySelector('.viewer-controls').textContent.includes('175%')"));
    expect(await controls(kest)).toContain("1 / 3");
  });
});
