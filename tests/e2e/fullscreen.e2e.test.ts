// F11 toggles fullscreen and Escape leaves it. Fullscreen is granted by a
// window manager, so this file runs Kest on a display of its own with one and
// reads the window's state as the manager sets it.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startXvfb } from "./support/display";
import { Kest, newProfile } from "./support/kest";
import { until } from "./support/plainRun";

describe("fullscreen", () => {
  let display: { display: string; stop: () => void };
  let manager: ChildProcess;
  let kest: Kest;

  beforeAll(async () => {
    display = await startXvfb();
    manager = spawn("matchbox-window-manager", [], { env: { ...process.env, DISPLAY: display.display }, stdio: "ignore" });
    kest = await Kest.launch({ ...newProfile(), display: display.display });
  });

  afterAll(async () => {
    await kest?.quit();
    manager?.kill();
    display?.stop();
  });

  const run = (command: string, ...args: string[]) =>
    spawnSync(command, args, { env: { ...process.env, DISPLAY: display.display }, encoding: "utf8" }).stdout.trim();
  const fullscreen = () => {
    const window = run("xdotool", "search", "--class", "com.kest.app").split("\n").pop()!;
    return run("xprop", "-id", window, "_NET_WM_STATE").includes("_NET_WM_STATE_FULLSCREEN");
  };
  const becomes = (wanted: boolean) => until(() => (fullscreen() === wanted ? true : undefined), `fullscreen ${wanted}`);

  it("F11 enters and leaves it; Escape leaves it", async () => {
    await kest.waitFor("document.querySelector('.welcome')");
    expect(fullscreen()).toBe(false);
    for (const leave of ["F11", "Escape"]) {
      kest.keys("F11");
      await becomes(true);
      kest.keys(leave);
      await becomes(false);
    }
  });
});
