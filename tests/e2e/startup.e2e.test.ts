// Start-up failures end the process with 101 and a message on standard error.
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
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
    expect(result.stderr).toContain("unknown argument: --frobnicate");
  });
});
