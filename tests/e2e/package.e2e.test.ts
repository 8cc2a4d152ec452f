// The Debian package: built with CPack from this build, checked by lintian and
// appstreamcli, unpacked into a temporary root and run from there.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { textPdf } from "./fixtures/pdf";
import { Kest, kestBinary, newProfile } from "./support/kest";

const buildDir = dirname(kestBinary);

describe("the .deb package", () => {
  let deb: string;
  let root: string;
  let kest: Kest | undefined;

  beforeAll(() => {
    execFileSync("cmake", ["--build", buildDir, "--target", "package"], { stdio: "ignore" });
    const name = readdirSync(buildDir).find((file) => /^kest_0\.1\.2_[a-z0-9]+\.deb$/.test(file));
    if (!name) throw new Error(`no kest_0.1.2_*.deb in ${buildDir}`);
    deb = join(buildDir, name);
    root = mkdtempSync(join(tmpdir(), "kest-deb-"));
    execFileSync("dpkg-deb", ["-x", deb, root]);
  }, 600_000);

  afterAll(async () => {
    await kest?.quit();
  });

  it("holds the program, its helpers, the launcher, the icons and the metainfo", () => {
    const listing = execFileSync("dpkg-deb", ["-c", deb], { encoding: "utf8" });
    for (const file of [
      "./usr/bin/kest",
      "./usr/lib/kest/web-extension/",
      "./usr/libexec/kest/kest-pdf-writer",
      "./usr/share/applications/com.kest.app.desktop",
      "./usr/share/icons/hicolor/128x128/apps/com.kest.app.png",
      "./usr/share/metainfo/com.kest.app.metainfo.xml",
      "./usr/share/man/man1/kest.1.gz",
    ]) {
      expect(listing).toContain(file);
    }
    const validated = spawnSync("appstreamcli", ["validate", "--no-net", join(root, "usr/share/metainfo/com.kest.app.metainfo.xml")], {
      encoding: "utf8",
    });
    expect(validated.status, validated.stdout + validated.stderr).toBe(0);
  });

  it("depends on what dpkg-shlibdeps found in the binaries, and lintian finds no error", () => {
    const depends = execFileSync("dpkg-deb", ["-f", deb, "Depends"], { encoding: "utf8" });
    for (const library of ["libgtk-4-1", "libwebkitgtk-6.0-4", "libsqlite3-0", "libqpdf29"]) expect(depends).toContain(library);
    const lintian = spawnSync("lintian", ["--no-tag-display-limit", deb], { encoding: "utf8" });
    const errors = lintian.stdout.split("\n").filter((line) => line.startsWith("E:"));
    expect(errors).toEqual([]);
  }, 300_000);

  it("makes xdg-mime choose Kest for PDFs once the desktop database is updated", () => {
    const applications = join(root, "usr/share/applications");
    execFileSync("update-desktop-database", [applications]); // what the package's postinst runs
    const profile = newProfile();
    const query = spawnSync("xdg-mime", ["query", "default", "application/pdf"], {
      env: { ...process.env, XDG_DATA_DIRS: join(root, "usr/share"), XDG_DATA_HOME: profile.data, XDG_CONFIG_HOME: profile.config, XDG_CURRENT_DESKTOP: "" },
      encoding: "utf8",
    });
    expect(query.stdout.trim()).toBe("com.kest.app.desktop");
  });

  it("runs from the unpacked root and opens the file on its command line", async () => {
    const profile = newProfile();
    const paper = join(profile.root, "paper.pdf");
    writeFileSync(paper, textPdf(["Unpacked and running"]));
    kest = await Kest.launch(profile, undefined, { binary: join(root, "usr/bin/kest"), args: [paper] });
    await kest.waitFor(
      "document.querySelector('.viewer-controls .file-name')?.textContent === 'paper.pdf' && " +
        "[...document.querySelectorAll('.pdf-text-layer span')].some((span) => span.textContent.includes('Unpacked'))",
    );
  });
});
