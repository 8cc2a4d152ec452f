// Launches the real kest binary through WebKitWebDriver with a private profile
// (its own XDG config, data and cache folders) and drives it.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, mkdirSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { WebDriverSession } from "./webdriver";

export const repoRoot = resolve(import.meta.dirname, "../../..");
export const kestBinary = process.env.KEST_BINARY ?? join(repoRoot, "build", "kest");

/** The per-user folders one or more runs of the app share. */
export interface Profile {
  /** The X display its windows go to, when not the run's own. */
  display?: string;
  root: string;
  config: string;
  data: string;
  cache: string;
}

export function newProfile(): Profile {
  const root = mkdtempSync(join(tmpdir(), "kest-e2e-"));
  const profile = {
    root,
    config: join(root, "config"),
    data: join(root, "data"),
    cache: join(root, "cache"),
  };
  for (const dir of [profile.config, profile.data, profile.cache]) mkdirSync(dir);
  return profile;
}

export function profileEnv(profile: Profile): NodeJS.ProcessEnv {
  return {
    ...process.env,
    DISPLAY: profile.display ?? process.env.KEST_E2E_DISPLAY ?? process.env.DISPLAY,
    XDG_CONFIG_HOME: profile.config,
    XDG_DATA_HOME: profile.data,
    XDG_CACHE_HOME: profile.cache,
    // No session bus under Xvfb: keep GLib from trying to start one.
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
    GTK_A11Y: "none",
  };
}

async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() =>
        typeof address === "object" && address ? resolvePort(address.port) : reject(new Error("no port")),
      );
    });
  });
}

async function waitForDriver(base: string, driver: ChildProcess): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      if ((await fetch(`${base}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("WebKitWebDriver did not start");
}

function childPids(parent: number | undefined): number[] {
  if (parent === undefined) return [];
  const listed = spawnSync("pgrep", ["-P", String(parent)], { encoding: "utf8" }).stdout ?? "";
  return listed.split("\n").filter(Boolean).map(Number);
}

function killQuietly(pid: number): void {
  try {
    process.kill(pid, "SIGKILL");
  } catch {
    // already gone
  }
}

export interface HostReply<T = unknown> {
  ok: boolean;
  value?: T;
  error?: string;
}

export class Kest {
  private constructor(
    readonly session: WebDriverSession,
    readonly profile: Profile,
    private readonly driver: ChildProcess,
    readonly output: { text: string },
  ) {}

  /**
   * `onSpawn` hears the time (epoch ms) at which the app was asked to start;
   * `args` follow the automation switch on its command line; `binary` replaces the build's.
   */
  static async launch(
    profile: Profile = newProfile(),
    onSpawn?: (at: number) => void,
    { args = [], binary = kestBinary }: { args?: string[]; binary?: string } = {},
  ): Promise<Kest> {
    const port = await freePort();
    const output = { text: "" };
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: profileEnv(profile),
      stdio: ["ignore", "pipe", "pipe"],
    });
    driver.stdout?.on("data", (c) => (output.text += c.toString()));
    driver.stderr?.on("data", (c) => (output.text += c.toString()));
    const base = `http://127.0.0.1:${port}`;
    await waitForDriver(base, driver);
    onSpawn?.(Date.now());
    const session = await WebDriverSession.create(base, {
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    });
    const kest = new Kest(session, profile, driver, output);
    await kest.waitFor("document.readyState === 'complete' && !!document.getElementById('root')?.firstChild");
    // The window shown and focused, then two frames drawn: the window is mapped and painted, so the
    // first real click reaches the page. (The entry page can load before that.)
    await kest.waitFor("document.visibilityState === 'visible' && document.hasFocus()");
    await session.executeAsync("requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))");
    return kest;
  }

  /** The WebKitWebDriver process: the app and its web processes run below it. */
  get driverPid(): number {
    return this.driver.pid ?? 0;
  }

  /** Quits this run and starts another one on the same profile. */
  async restart(): Promise<Kest> {
    await this.quit();
    return Kest.launch(this.profile);
  }

  /** Kills the app at once (SIGKILL), as a power cut or a crash would end it. */
  async crash(): Promise<void> {
    for (const pid of childPids(this.driver.pid)) killQuietly(pid);
    await this.quit().catch(() => undefined);
  }

  async quit(): Promise<void> {
    try {
      await this.session.delete();
    } finally {
      // Whatever the session did, no app may outlive its test.
      for (const pid of childPids(this.driver.pid)) killQuietly(pid);
      this.driver.kill();
      await new Promise((r) => (this.driver.exitCode !== null ? r(null) : this.driver.once("exit", r)));
    }
  }

  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.session.execute<T>(script, ...args);
  }

  /** Polls a page expression until it is truthy. */
  async waitFor(expression: string, timeoutMs = 15_000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        if (await this.execute<boolean>(`return !!(${expression});`)) return;
      } catch {
        // the page may be between documents
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${expression}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /** One control call from the page, as the interface makes it. */
  callHost<T = unknown>(service: string, op: string, args: object = {}): Promise<HostReply<T>> {
    return this.session.executeAsync<HostReply<T>>(
      `const [service, op, args, done] = arguments;
       window.webkit.messageHandlers.kest.postMessage({ service, op, args })
         .then((text) => done({ ok: true, value: JSON.parse(text) }), (e) => done({ ok: false, error: e.message }));`,
      service,
      op,
      args,
    );
  }

  /**
   * Real pointer input through the X server (XTEST), at points of the page. The
   * window sits at the screen's origin without a frame, so page and screen
   * coordinates agree. (This WebKitGTK build answers WebDriver's pointer actions
   * with "unsupported operation".)
   */
  async pointer(...steps: Array<["move", number, number] | ["down"] | ["up"]>): Promise<void> {
    const { x, y } = await this.session.windowRect();
    const args: string[] = [];
    for (const step of steps) {
      if (step[0] === "move") args.push("mousemove", String(Math.round(x + step[1])), String(Math.round(y + step[2])));
      else args.push(step[0] === "down" ? "mousedown" : "mouseup", "1");
      args.push("sleep", "0.02");
    }
    const done = spawnSync("xdotool", args, { env: profileEnv(this.profile), encoding: "utf8" });
    if (done.status !== 0) throw new Error(`xdotool failed: ${done.stderr}`);
  }

  clickAt(x: number, y: number): Promise<void> {
    return this.pointer(["move", x, y], ["down"], ["up"]);
  }

  /** A real click in the middle of the first element matching `css`. */
  async click(css: string): Promise<void> {
    const box = await this.execute<{ x: number; y: number } | null>(
      `const r = document.querySelector(arguments[0])?.getBoundingClientRect();
       return r ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;`,
      css,
    );
    if (!box) throw new Error(`nothing to click at ${css}`);
    await this.clickAt(box.x, box.y);
  }

  /** Real key presses through the X server, in xdotool's names: "ctrl+z", "Escape", "Return". */
  keys(...names: string[]): void {
    this.xdotool(["key", "--delay", "30", ...names]);
  }

  /** Types text as real key presses into whatever has the focus. */
  typeText(text: string): void {
    this.xdotool(["type", "--delay", "12", text]);
  }

  private xdotool(args: string[]): void {
    const done = spawnSync("xdotool", args, { env: profileEnv(this.profile), encoding: "utf8" });
    if (done.status !== 0) throw new Error(`xdotool failed: ${done.stderr}`);
  }

  /**
   * Answers the next dialogs the app opens: a path, or null for cancel; a save
   * dialog's answer may also pick options of its choices, by choice id.
   */
  async queueDialogAnswers(...answers: (string | null | { path: string; choices: Record<string, string> })[]): Promise<void> {
    const reply = await this.callHost("automation", "queueDialogAnswers", { answers });
    if (!reply.ok) throw new Error(reply.error);
  }

  async dialogRequests(): Promise<Array<Record<string, unknown>>> {
    const reply = await this.callHost<Array<Record<string, unknown>>>("automation", "dialogRequests");
    if (!reply.ok) throw new Error(reply.error);
    return reply.value ?? [];
  }
}
