// Start-up failures end the process with 101 and a message on standard error.
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { describe, expect, it } from "vitest";
import { kestBinary, newProfile, profileEnv } from "./support/kest";

function run(binary: string, env: NodeJS.ProcessEnv, args: string[] = []) {
  return spawnSync(binary, args, { env, encoding: "utf8", timeout: 20_000 });
}

describe("start-up failures", () => {
  it("exits 101 when no display can be opened", () => {
    const env = profileEnv(newProfile());
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const result = run(kestBinary, env);
    expect(result.status).toBe(101);
    expect(result.stderr).toContain("error while running the Kest application: cannot open a display");
  });

  it("exits 101 when the web-process extension is missing", () => {
    const lonely = join(mkdtempSync(join(tmpdir(), "kest-bin-")), "kest");
    copyFileSync(kestBinary, lonely);
    const result = spawnSync("chmod", ["+x", lonely]);
    expect(result.status).toBe(0);
    const ran = run(lonely, profileEnv(newProfile()));
    expect(ran.status).toBe(101);
    expect(ran.stderr).toContain("libkest-bulk.so is missing");
  });

  it("refuses arguments it does not know", () => {
    const result = run(kestBinary, profileEnv(newProfile()), ["--frobnicate"]);
    expect(result.status).toBe(2);
    expect(result.stderr).toContain("unknown option: --frobnicate");
  });

  it("runs from an installed tree, with its launcher and icons", async () => {
    const prefix = mkdtempSync(join(tmpdir(), "kest-prefix-"));
    const install = spawnSync("cmake", ["--install", dirname(kestBinary), "--prefix", prefix], { encoding: "utf8" });
    expect(install.status, install.stderr).toBe(0);
    for (const file of [
      "bin/kest",
      "share/applications/com.kest.app.desktop",
      "share/icons/hicolor/32x32/apps/com.kest.app.png",
      "share/icons/hicolor/256x256/apps/com.kest.app.png",
    ]) {
      expect(existsSync(join(prefix, file)), file).toBe(true);
    }
    // Started from elsewhere, it finds its extension and stays up.
    const app = spawn(join(prefix, "bin", "kest"), [], { env: profileEnv(newProfile()), cwd: "/", stdio: "ignore" });
    const exited = await new Promise<number | null>((resolve) => {
      const timer = setTimeout(() => resolve(null), 3000);
      app.once("exit", (code) => {
        clearTimeout(timer);
        resolve(code);
      });
    });
    app.kill();
    expect(exited).toBeNull();
  });
});
