// The set-up scripts on a new machine: ./dev's Node.js check, and CI's order of
// installing and using a display. Both run with stand-ins for the programs they
// call, in a PATH where the missing programs really are missing.
import { spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { repoRoot } from "./support/kest";

function script(path: string, body: string): void {
  writeFileSync(path, `#!/bin/sh\n${body}\n`);
  chmodSync(path, 0o755);
}

/** A folder of programs: bash and the basic tools, plus the given stand-ins; nothing else. */
function binFolder(standIns: Record<string, string>): string {
  const bin = mkdtempSync(join(tmpdir(), "kest-bin-"));
  for (const tool of ["bash", "sh", "dirname", "cat", "echo", "grep", "id", "env", "sleep", "chmod", "printf"]) {
    const found = spawnSync("sh", ["-c", `command -v ${tool}`], { encoding: "utf8" }).stdout.trim();
    if (found.startsWith("/")) symlinkSync(found, join(bin, tool));
  }
  for (const [name, body] of Object.entries(standIns)) script(join(bin, name), body);
  return bin;
}

describe("./dev checks Node.js before anything else", () => {
  const run = (node: string | null) => {
    const bin = binFolder(node === null ? {} : { node: `echo ${node}` });
    // An apt-get or sudo that ran would leave a trace: nothing may be installed before the check.
    script(join(bin, "sudo"), `echo sudo >> ${bin}/ran`);
    script(join(bin, "apt-get"), `echo apt-get >> ${bin}/ran`);
    const done = spawnSync(join(repoRoot, "dev"), ["build"], { env: { PATH: bin }, encoding: "utf8" });
    let ran = "";
    try {
      ran = readFileSync(join(bin, "ran"), "utf8");
    } catch {
      // nothing ran
    }
    return { status: done.status, stderr: done.stderr.trim().split("\n"), ran };
  };

  it.each([
    ["missing", null, "none"],
    ["Debian 12's 18", "v18.19.0", "18.19.0"],
    ["20.18", "v20.18.3", "20.18.3"],
  ])("stops with one line when Node.js is %s", (_, node, found) => {
    const { status, stderr, ran } = run(node);
    expect(status).toBe(1);
    expect(stderr).toHaveLength(1);
    expect(stderr[0]).toContain(`Kest needs Node.js 20.19 or later (found: ${found})`);
    expect(stderr[0]).toContain("nodejs.org");
    expect(ran).toBe("");
  });

  it.each([["v20.19.0"], ["v22.3.1"]])("goes on with Node.js %s", (node) => {
    const bin = binFolder({ node: `echo ${node}` });
    const done = spawnSync(join(repoRoot, "dev"), ["no-such-command"], { env: { PATH: bin }, encoding: "utf8" });
    expect([done.status, done.stderr.trim()]).toEqual([2, "usage: ./dev run | test | bench | build"]);
  });
});

describe("CI on a machine without Xvfb", () => {
  it("installs before it uses a display: the tests and the benchmarks run with none started by CI", () => {
    const root = mkdtempSync(join(tmpdir(), "kest-ci-"));
    mkdirSync(join(root, ".ci"));
    mkdirSync(join(root, "host/fuzz"), { recursive: true });
    copyFileSync(join(repoRoot, ".ci/run"), join(root, ".ci/run"));
    const log = join(root, "log");
    // Xvfb appears only once ./dev test has installed it, as apt-get would.
    const bin = binFolder({ "dpkg-query": 'echo "install ok installed"' });
    const xvfb = `echo "Xvfb $*" >> ${log}`;
    script(join(root, "dev"), `echo "dev $* DISPLAY=\${DISPLAY:-}" >> ${log}\n[ "$1" = test ] && printf '#!/bin/sh\\n${xvfb}\\n' > ${bin}/Xvfb && chmod +x ${bin}/Xvfb\nexit 0`);
    script(join(root, "host/fuzz/run-short"), `echo fuzz >> ${log}`);
    const done = spawnSync(join(root, ".ci/run"), [], { env: { PATH: bin }, encoding: "utf8" });
    expect(done.stderr).toBe("");
    expect(done.status).toBe(0);
    expect(readFileSync(log, "utf8").trim().split("\n")).toEqual(["dev test DISPLAY=", "dev bench DISPLAY=", "fuzz"]);
  });
});
