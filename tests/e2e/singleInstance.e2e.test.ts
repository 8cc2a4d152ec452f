// One Kest per session: on a session bus a second `kest FILE` hands its file
// to the running window and ends with 0. Plain runs (automation runs always
// stay apart), told apart on screen by the colour of the page they show.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { solidPdf } from "./fixtures/pdf";
import { kestBinary, newProfile, profileEnv, type Profile } from "./support/kest";
import { until } from "./support/plainRun";
import { startSessionBus, type SessionBus } from "./support/sessionBus";

/** The colour at a point of the viewer pane, where the first page lies at the default zoom. */
function pageColour(profile: Profile): string {
  const done = spawnSync("import", ["-window", "root", "-crop", "1x1+460+520", "-depth", "8", "txt:-"], {
    env: profileEnv(profile),
    encoding: "utf8",
  });
  return /#[0-9A-F]{6}/i.exec(done.stdout)?.[0].toLowerCase() ?? "";
}

function exited(child: ChildProcess): Promise<number | null> {
  return child.exitCode !== null ? Promise.resolve(child.exitCode) : new Promise((r) => child.once("exit", r));
}

describe("a second launch", () => {
  let bus: SessionBus | undefined;
  const apps: ChildProcess[] = [];
  afterEach(async () => {
    for (const app of apps.splice(0)) {
      if (app.exitCode === null) app.kill("SIGTERM");
      await exited(app);
    }
    await bus?.stop();
  });

  it("hands its file to the running window, which shows it, and exits 0", async () => {
    bus = await startSessionBus();
    const profile = newProfile();
    const red = join(profile.root, "red.pdf");
    const blue = join(profile.root, "blue.pdf");
    writeFileSync(red, solidPdf([1, 0, 0]));
    writeFileSync(blue, solidPdf([0, 0, 1]));
    const env = { ...profileEnv(profile), DBUS_SESSION_BUS_ADDRESS: bus.address };

    const first = spawn(kestBinary, [red], { env, stdio: "ignore" });
    apps.push(first);
    await until(() => (pageColour(profile) === "#ff0000" ? true : undefined), "the first window to show red.pdf", 90_000);

    // A relative path is resolved against the second launch's own folder.
    const second = spawn(kestBinary, ["blue.pdf"], { env, cwd: profile.root, stdio: "ignore" });
    apps.push(second);
    expect(await exited(second)).toBe(0);
    await until(() => (pageColour(profile) === "#0000ff" ? true : undefined), "the first window to show blue.pdf", 60_000);
    expect(first.exitCode).toBeNull();
  });
});
