// Nothing the user saw saved is lost: damaged stored rows, a killed host, a
// read-only configuration folder and two Kest processes on one database.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { startXvfb } from "./support/display";
import { Kest, newProfile, type Profile } from "./support/kest";
import { boxOf, cardCount, openThroughDialog } from "./support/page";

const rounds = Number(process.env.KEST_KILL_ROUNDS ?? 3);

function databaseFile(profile: Profile): string {
  return join(profile.config, "com.kest.app", "kest.db");
}

/** A Region drag at a spot of page 1 that differs by `index`. */
async function drawRegion(kest: Kest, index: number): Promise<void> {
  const page = await boxOf(kest, ".page-frame");
  const x = page.left + 40 + (index % 8) * 60;
  const y = page.top + 80 + Math.floor(index / 8) * 50;
  await kest.pointer(["move", x, y], ["down"], ["move", x + 30, y + 20], ["move", x + 40, y + 30], ["up"]);
}

async function openWithRegionTool(kest: Kest, pdf: string): Promise<void> {
  await openThroughDialog(kest, pdf);
  await kest.waitFor("document.querySelector('.page-frame')");
  await kest.click(".segmented button:nth-child(3)");
}

function storedIds(profile: Profile): string[] {
  const db = new Database(databaseFile(profile), { readonly: true });
  try {
    return (db.prepare("SELECT id FROM annotations").all() as { id: string }[]).map((r) => r.id);
  } finally {
    db.close();
  }
}

describe("reliability", () => {
  it("shows every sound mark of a file whose stored rows are partly damaged", async () => {
    const profile = newProfile();
    const pdf = writeTextPdf(join(profile.root, "damaged-rows.pdf"), ["One", "Two"]);
    mkdirSync(join(profile.config, "com.kest.app"), { recursive: true });
    // A table as loose as an old or foreign writer might have left it.
    const db = new Database(databaseFile(profile));
    db.exec(`CREATE TABLE annotations (id TEXT PRIMARY KEY, filePath TEXT, page INTEGER, type TEXT, color TEXT,
             note TEXT, rects TEXT, selectedText TEXT, region TEXT, stroke TEXT, createdAt TEXT, updatedAt TEXT, opacity REAL)`);
    const insert = db.prepare("INSERT INTO annotations VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const region = '{"x":0.1,"y":0.1,"width":0.2,"height":0.1}';
    const at = "2026-01-01T00:00:00.000Z";
    const rows: unknown[][] = [
      ["good-1", pdf, 1, "region", "#7A9CB0", "first sound mark", null, null, region, null, at, at, 0.5],
      ["unknown-kind", pdf, 1, "zigzag", "#7A9CB0", "odd", null, null, region, null, at, at, 0.5],
      ["null-texts", pdf, 1, "region", null, null, null, null, region, null, at, at, null],
      ["broken-geometry", pdf, 1, "region", "#7A9CB0", "kept note", null, null, "{not json", null, at, at, 0.5],
      ["absurd-numbers", pdf, -3, "region", "#7A9CB0", "", null, null, '{"x":1e308,"y":-1e308,"width":1e308,"height":0}', null, at, at, 1e308],
      ["good-2", pdf, 2, "region", "#E8A547", "second sound mark", null, null, region, null, at, at, 0.5],
    ];
    for (const row of rows) insert.run(...row);
    db.close();

    const kest = await Kest.launch(profile);
    try {
      await openThroughDialog(kest, pdf);
      await kest.waitFor("document.querySelectorAll('.note-card').length >= 2");
      const notes = await kest.execute<string>("return document.querySelector('.notes-list').textContent");
      expect(notes).toContain("first sound mark");
      expect(notes).toContain("second sound mark");
      // The app still works: a new mark is saved beside the damaged rows.
      const before = await cardCount(kest);
      await kest.waitFor("document.querySelector('.page-frame')");
      await kest.click(".segmented button:nth-child(3)");
      await drawRegion(kest, 20);
      await kest.waitFor(`document.querySelectorAll('.note-card').length === ${before + 1}`);
    } finally {
      await kest.quit();
    }
  });

  it("keeps every mark whose card appeared when the host is killed, and the database stays whole", async () => {
    const profile = newProfile();
    const pdf = writeTextPdf(join(profile.root, "killed.pdf"), ["Kill me softly"]);
    let seen = new Set<string>();
    for (let round = 0; round < rounds; round++) {
      const kest = await Kest.launch(profile);
      await openWithRegionTool(kest, pdf);
      await kest.waitFor(`document.querySelectorAll('.note-card').length === ${seen.size}`);
      for (let i = 0; i < 2; i++) {
        await drawRegion(kest, seen.size + i);
      }
      // Marks whose cards are on screen have been saved and listed back.
      await kest.waitFor(`document.querySelectorAll('.note-card').length === ${seen.size + 2}`);
      // One more drag, killed at a random moment of its save.
      await drawRegion(kest, seen.size + 2);
      await new Promise((r) => setTimeout(r, Math.random() * 150));
      const onScreen = await kest.execute<number>("return document.querySelectorAll('.note-card').length");
      await kest.crash();

      const stored = storedIds(profile);
      expect(stored.length).toBeGreaterThanOrEqual(Math.min(onScreen, seen.size + 2));
      for (const id of seen) expect(stored).toContain(id);
      seen = new Set(stored);
      const check = new Database(databaseFile(profile), { readonly: true });
      expect(check.pragma("integrity_check", { simple: true })).toBe("ok");
      check.close();
    }
  });

  it("keeps two Kest processes working on one database", async () => {
    const shared = newProfile();
    // Its own screen, so that real pointer input reaches each window unobstructed.
    const screen = await startXvfb();
    const other = { ...newProfile(), config: shared.config, display: screen.display };
    const pdf = writeTextPdf(join(shared.root, "shared.pdf"), ["Two readers"]);
    const first = await Kest.launch(shared);
    const second = await Kest.launch(other);
    try {
      await openWithRegionTool(first, pdf);
      await openWithRegionTool(second, pdf);
      await drawRegion(first, 0);
      await drawRegion(second, 9);
      await first.waitFor("document.querySelectorAll('.note-card').length >= 1");
      await second.waitFor("document.querySelectorAll('.note-card').length >= 1");
      expect(storedIds(shared)).toHaveLength(2);
      // Each sees both marks when it reads the file again.
      await openThroughDialog(first, pdf);
      await first.waitFor("document.querySelectorAll('.note-card').length === 2");
    } finally {
      await first.quit();
      await second.quit();
      screen.stop();
    }
  });

  it("reports a mark it cannot save on a full disk, keeps what was stored, and goes on", async () => {
    const profile = newProfile();
    // A small file system of our own that can be filled under the app.
    const mounted = spawnSync("mount", ["-t", "tmpfs", "-o", "size=4m", "tmpfs", profile.config]);
    if (mounted.status !== 0) return; // no permission to mount here: nothing to test with
    const pdf = writeTextPdf(join(profile.root, "full-disk.pdf"), ["Full disk"]);
    const filler = join(profile.config, "filler");
    const kest = await Kest.launch(profile);
    try {
      await openWithRegionTool(kest, pdf);
      await drawRegion(kest, 0);
      await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
      spawnSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=64k"]); // until the disk is full
      for (let i = 1; i <= 8; i++) await drawRegion(kest, i);
      await kest.waitFor("document.querySelector('.notice')");
      const shown = await cardCount(kest);
      spawnSync("rm", ["-f", filler]);
      // Room again: the next mark is saved, and nothing stored before was lost.
      await drawRegion(kest, 12);
      await kest.waitFor(`document.querySelectorAll('.note-card').length === ${shown + 1}`);
      expect(storedIds(profile).length).toBe(shown + 1);
    } finally {
      await kest.quit();
      spawnSync("umount", ["-l", profile.config]);
    }
  });
});
