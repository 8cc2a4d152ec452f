// F11 toggles fullscreen and Escape leaves it. Fullscreen needs a window
// manager, so this file runs Kest on a display of its own with one.
import { spawn, type ChildProcess } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startXvfb } from "./support/display";
import { Kest, newProfile } from "./support/kest";

describe("fullscreen", () => {
  let display: { display: string; stop: () => void };
  let manager: ChildProcess;
  let kest: Kest;

  beforeAll(async () => {
    display = await startXvfb();
    manager = spawn("matchbox-window-manager", ["-use_titlebar", "yes"], {
      env: { ...process.env, DISPLAY: display.display },
      stdio: "ignore",
    });
    kest = await Kest.launch({ ...newProfile(), display: display.display });
  });

  afterAll(async () => {
    await kest?.quit();
    manager?.kill();
    display?.stop();
  });

  const size = () => kest.execute<string>("return `${innerWidth}x${innerHeight}`");
  const screenSize = "1600x1000";

  it("F11 fills the screen and back, Escape leaves it, and neither touches the normal size", async () => {
    await kest.waitFor("document.hasFocus()");
    const normal = await size();
    expect(normal).not.toBe(screenSize); // the manager's title bar takes its strip

    for (const leave of ["F11", "Escape"]) {
      kest.keys("F11");
      await kest.waitFor(`\`\${innerWidth}x\${innerHeight}\` === ${JSON.stringify(screenSize)}`);
      kest.keys(leave);
      await kest.waitFor(`\`\${innerWidth}x\${innerHeight}\` === ${JSON.stringify(normal)}`);
    }
  });
});
