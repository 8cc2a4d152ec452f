// Web storage outlives a run in $XDG_DATA_HOME/com.kest.app. Checked on plain
// runs, because under automation WebKit keeps web storage in an ephemeral
// session of its own: the app's preferences are read from disk at start and
// written back once at mount.
import { spawn, type ChildProcess } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { afterEach, describe, expect, it } from "vitest";
import { kestBinary, newProfile, profileEnv, type Profile } from "./support/kest";

function findLocalStorage(dir: string): string | undefined {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      const found = findLocalStorage(path);
      if (found) return found;
    } else if (entry.name === "localstorage.sqlite3") {
      return path;
    }
  }
  return undefined;
}

// WebKit keeps values as UTF-16 text.
function readItem(file: string, key: string): string | undefined {
  const db = new Database(file, { readonly: true, fileMustExist: true });
  try {
    const row = db.prepare("SELECT value FROM ItemTable WHERE key = ?").get(key) as { value: Buffer } | undefined;
    return row?.value.toString("utf16le");
  } finally {
    db.close();
  }
}

function writeItem(file: string, key: string, value: string): void {
  const db = new Database(file);
  try {
    db.prepare("INSERT OR REPLACE INTO ItemTable (key, value) VALUES (?, ?)").run(key, Buffer.from(value, "utf16le"));
  } finally {
    db.close();
  }
}

async function until<T>(probe: () => T | undefined, what: string): Promise<T> {
  for (let i = 0; i < 200; i++) {
    try {
      const value = probe();
      if (value !== undefined) return value;
    } catch {
      // the file may be mid-creation
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

describe("web storage", () => {
  let app: ChildProcess | undefined;
  const start = (profile: Profile) => (app = spawn(kestBinary, [], { env: profileEnv(profile), stdio: "ignore" }));
  const stop = async () => {
    if (!app || app.exitCode !== null) return;
    const exited = new Promise((r) => app!.once("exit", r));
    app.kill("SIGTERM");
    await exited;
  };
  afterEach(stop);

  it("keeps what one run wrote for the next run to read", async () => {
    const profile = newProfile();
    start(profile);
    const file = await until(() => {
      const f = findLocalStorage(join(profile.data, "com.kest.app"));
      return f && readItem(f, "kest.theme") !== undefined ? f : undefined;
    }, "the first run's preferences on disk");
    await stop();

    writeItem(file, "kest.theme", "dark");
    writeItem(file, "kest.brush", "abc");
    start(profile);
    // The second run rewrites the bad brush at mount; it keeps the theme it read.
    await until(() => (readItem(file, "kest.brush") === "1" ? true : undefined), "the brush rewritten");
    expect(readItem(file, "kest.theme")).toBe("dark");
  });
});
