// The page's side treated as hostile, and the web process treated as mortal: SQL that reaches past
// the database is refused, a killed web process brings the document and a half-typed note back,
// and a file whose name is not UTF-8 opens like any other.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { textPdf, writeTextPdf } from "./fixtures/pdf";
import { Kest, profileEnv, type Profile } from "./support/kest";
import { boxOf, openThroughDialog } from "./support/page";

const databaseOf = (profile: Profile) => join(profile.config, "com.kest.app", "kest.db");

function storedRows(profile: Profile): Array<{ filePath: string; note: string }> {
  const db = new Database(databaseOf(profile), { readonly: true, fileMustExist: true });
  try {
    return db.prepare("SELECT filePath, note FROM annotations ORDER BY createdAt").all() as Array<{
      filePath: string;
      note: string;
    }>;
  } finally {
    db.close();
  }
}

async function openPdf(kest: Kest, path: string): Promise<void> {
  await openThroughDialog(kest, path);
  await kest.waitFor("document.querySelector('.pdf-text-layer span')");
}

async function dragRegion(kest: Kest, top: number): Promise<void> {
  await kest.click('.segmented button[title^="Drag"]');
  const page = await boxOf(kest, ".page-frame");
  await kest.pointer(
    ["move", page.left + 300, page.top + top],
    ["down"],
    ["move", page.left + 360, page.top + top + 20],
    ["move", page.left + 420, page.top + top + 40],
    ["up"],
  );
}

/** The processes below `pid`, at any depth. */
function descendants(pid: number): number[] {
  const children = (spawnSync("pgrep", ["-P", String(pid)], { encoding: "utf8" }).stdout ?? "")
    .split("\n")
    .filter(Boolean)
    .map(Number);
  return children.flatMap((child) => [child, ...descendants(child)]);
}

function webProcessesOf(kest: Kest): number[] {
  return descendants(kest.driverPid).filter((pid) => {
    const name = spawnSync("ps", ["-o", "comm=", "-p", String(pid)], { encoding: "utf8" }).stdout.trim();
    return name.startsWith("WebKitWebProces");
  });
}

describe("the SQL service stays inside its database", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("refuses ATTACH, VACUUM INTO and schema writes, and the store's own work goes on", async () => {
    const db = "sqlite:kest.db";
    expect((await kest.callHost("sql", "load", { url: db })).ok).toBe(true);
    // Another program's database that the user can write.
    const other = join(kest.profile.root, "history.sqlite");
    const foreign = new Database(other);
    foreign.exec("CREATE TABLE visits(url TEXT); INSERT INTO visits VALUES ('https://example.com/private')");
    foreign.close();
    const copy = join(kest.profile.root, "copy.db");
    const created = join(kest.profile.root, "created.db");

    for (const query of [
      `ATTACH DATABASE '${other}' AS other`,
      `ATTACH DATABASE '${created}' AS fresh`,
      `VACUUM INTO '${copy}'`,
      "PRAGMA writable_schema = ON",
      "PRAGMA journal_mode = OFF",
      "SELECT * FROM pragma_database_list",
    ]) {
      for (const op of ["execute", "select"]) {
        const reply = await kest.callHost("sql", op, { db, query, values: [] });
        expect(reply, `${op} ${query}`).toEqual({ ok: false, error: "not authorized" });
      }
    }
    expect(existsSync(copy)).toBe(false);
    expect(existsSync(created)).toBe(false);
    const untouched = new Database(other, { readonly: true });
    expect(untouched.prepare("SELECT url FROM visits").all()).toEqual([{ url: "https://example.com/private" }]);
    untouched.close();
    for (const name of readdirSync(join(kest.profile.config, "com.kest.app"))) expect(name).toMatch(/^kest\.db(-wal|-shm)?$/);

    // The store creates its table, adds its column after PRAGMA table_info, saves and lists.
    const paper = writeTextPdf(join(kest.profile.root, "paper.pdf"), ["The quick brown fox"]);
    await openPdf(kest, paper);
    await dragRegion(kest, 200);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    expect(storedRows(kest.profile)).toEqual([{ filePath: paper, note: "" }]);
    expect(await kest.execute("return document.querySelector('.notice')?.textContent ?? null")).toBeNull();
  });
});

describe("a web process that dies", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    // WebKitWebDriver ends its session when the page's process dies: only the processes are left to end.
    await kest?.crash();
  });

  it("comes back with the document, its marks and the half-typed note", async () => {
    const paper = writeTextPdf(join(kest.profile.root, "paper.pdf"), ["Marks survive the view"]);
    await openPdf(kest, paper);
    await dragRegion(kest, 150);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    await dragRegion(kest, 260);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 2");

    await kest.click(".note-card:nth-child(2) .note-card-body");
    await kest.waitFor("document.activeElement?.matches('.note-edit textarea')");
    kest.typeText("half a thought");
    // The draft is written once typing pauses.
    await new Promise((r) => setTimeout(r, 800));
    // The restarted view lays the cards out as before, the offered editor where this one is.
    const save = await boxOf(kest, ".note-edit .primary");
    const window = await kest.session.windowRect();
    const clickSave = () =>
      spawnSync(
        "xdotool",
        ["mousemove", String(Math.round(window.x + save.left + save.width / 2)), String(Math.round(window.y + save.top + save.height / 2)), "click", "1"],
        { env: profileEnv(kest.profile) },
      );

    const [webProcess] = webProcessesOf(kest);
    expect(webProcess).toBeGreaterThan(0);
    const killedAt = Date.now();
    process.kill(webProcess!, "SIGKILL");

    // The session died with the page, so the proof is the user's: once the view is back, Save in
    // the offered editor stores the note. That needs the document reopened (its marks are listed
    // by its path), both cards drawn, and the half-typed text in the second card's editor.
    // How long that takes is a speed figure (under 5 s on a lightly loaded machine), not what this checks:
    // the bound only keeps a view that never comes back from hanging the test.
    const notes = () => storedRows(kest.profile).map((row) => row.note);
    while (!notes().includes("half a thought") && Date.now() - killedAt < 20_000) {
      await new Promise((r) => setTimeout(r, 250));
      clickSave();
    }
    console.info(`[kest] view back and the offered note saved ${Date.now() - killedAt} ms after the kill`);
    expect(notes().sort()).toEqual(["", "half a thought"]);
    expect(kest.output.text).toContain("the web process stopped; the view is restarted");
    const [restarted] = webProcessesOf(kest);
    expect(restarted).toBeGreaterThan(0);
    expect(restarted).not.toBe(webProcess);
  });
});

describe("a file whose name is not UTF-8", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("opens from the dialog and from a drop, keeps its marks and shows its name readably", async () => {
    // "café.pdf" in Latin-1: the byte E9 is not UTF-8.
    const folder = Buffer.from(kest.profile.root);
    const latin1 = Buffer.concat([folder, Buffer.from("/caf\xe9.pdf", "latin1")]);
    writeFileSync(latin1, textPdf(["Latin one"]));
    // The host's lossless form: the byte as U+FFFD and two hexadecimal digits.
    const pagePath = `${kest.profile.root}/caf\uFFFDE9.pdf`;

    await openPdf(kest, pagePath);
    expect(await kest.execute("return document.querySelector('.file-name')?.textContent")).toBe("caf\uFFFD.pdf");
    await dragRegion(kest, 200);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    expect(storedRows(kest.profile)).toEqual([{ filePath: pagePath, note: "" }]);
    const [request] = await kest.dialogRequests();
    expect(request).toMatchObject({ kind: "open", answer: pagePath });

    // The same bytes dropped on the window reach the same marks.
    const other = writeTextPdf(join(kest.profile.root, "other.pdf"), ["Another"]);
    await kest.callHost("automation", "dropFiles", { paths: [other] });
    await kest.waitFor("document.querySelector('.file-name')?.textContent === 'other.pdf'");
    await kest.callHost("automation", "dropFiles", { paths: [pagePath] });
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");

    // Text that no real path has is refused, not guessed at.
    const reply = await kest.callHost("fs", "read", { path: `${kest.profile.root}/caf\uFFFDe9.pdf`, transfer: "x" });
    expect(reply).toEqual({ ok: false, error: `forbidden path: ${kest.profile.root}/caf\uFFFDe9.pdf` });
  });
});
