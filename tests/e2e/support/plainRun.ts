// Runs of the app without automation, and the web storage they leave on disk.
// Under automation WebKit keeps web storage in an ephemeral session, so whatever
// must outlive a run is checked on plain runs like these.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { kestBinary, profileEnv, type Profile } from "./kest";

export class PlainRun {
  private constructor(
    private readonly app: ChildProcess,
    readonly profile: Profile,
  ) {}

  static start(profile: Profile): PlainRun {
    return new PlainRun(spawn(kestBinary, [], { env: profileEnv(profile), stdio: "ignore" }), profile);
  }

  /** Real key presses; the pointer rests on the window so that it has the keyboard. */
  keys(...names: string[]): void {
    const done = spawnSync("xdotool", ["mousemove", "640", "400", "key", "--delay", "30", ...names], {
      env: profileEnv(this.profile),
      encoding: "utf8",
    });
    if (done.status !== 0) throw new Error(`xdotool failed: ${done.stderr}`);
  }

  /** The colour of one screen pixel as "#rrggbb". */
  pixel(x: number, y: number): string {
    const done = spawnSync("import", ["-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"], {
      env: profileEnv(this.profile),
      encoding: "utf8",
    });
    return /#[0-9A-F]{6}/i.exec(done.stdout)?.[0].toLowerCase() ?? "";
  }

  async stop(): Promise<void> {
    if (this.app.exitCode !== null) return;
    const exited = new Promise((r) => this.app.once("exit", r));
    this.app.kill("SIGTERM");
    await exited;
  }
}

export function findLocalStorage(dir: string): string | undefined {
  let entries;
  try {
    entries = readdirSync(dir, { withFileTypes: true });
  } catch {
    return undefined;
  }
  for (const entry of entries) {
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

/** The local storage file of the app's own origin under a profile, once it exists. */
export function appLocalStorage(profile: Profile): string | undefined {
  return findLocalStorage(join(profile.data, "com.kest.app"));
}

// WebKit keeps values as UTF-16 text.
export function readItem(file: string, key: string): string | undefined {
  const db = new Database(file, { readonly: true, fileMustExist: true });
  try {
    const row = db.prepare("SELECT value FROM ItemTable WHERE key = ?").get(key) as { value: Buffer } | undefined;
    return row?.value.toString("utf16le");
  } finally {
    db.close();
  }
}

export function writeItem(file: string, key: string, value: string): void {
  const db = new Database(file);
  try {
    db.prepare("INSERT OR REPLACE INTO ItemTable (key, value) VALUES (?, ?)").run(key, Buffer.from(value, "utf16le"));
  } finally {
    db.close();
  }
}

/** Polls `probe` until it gives something other than undefined. */
export async function until<T>(probe: () => T | undefined, what: string, timeoutMs = 15_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = probe();
      if (value !== undefined) return value;
    } catch {
      // the file may be mid-creation
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
