// The real GTK open dialog, driven with real key input: Ctrl+O opens it with
// its "Documents" filter, Ctrl+L takes a typed path, Return opens the file.
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { textPdf } from "./fixtures/pdf";
import { Kest, newProfile, profileEnv } from "./support/kest";

describe("the real open dialog", () => {
  let kest: Kest;
  afterAll(async () => {
    await kest?.quit();
  });

  it("opens the file whose path is typed into it", async () => {
    const profile = newProfile();
    const path = join(profile.root, "typed path.pdf");
    writeFileSync(path, textPdf(["Chosen in the real dialog"]));
    kest = await Kest.launch(profile);
    const use = await kest.callHost("automation", "useNativeOpenDialog");
    expect(use.ok, use.error).toBe(true);

    const xdotool = (...args: string[]) => {
      const done = spawnSync("xdotool", args, { env: profileEnv(profile), encoding: "utf8" });
      if (done.status !== 0) throw new Error(`xdotool ${args.join(" ")} failed: ${done.stderr}`);
    };
    // The pointer rests on the window so that it has the keyboard (no window manager here).
    xdotool("mousemove", "640", "420", "key", "ctrl+o");
    await kest.waitFor("true"); // the key has reached the page
    let dialog: unknown = null;
    const deadline = Date.now() + 15_000;
    while (!dialog && Date.now() < deadline) {
      dialog = (await kest.callHost("automation", "nativeDialog")).value ?? null;
      if (!dialog) await new Promise((resolve) => setTimeout(resolve, 100));
    }
    expect(dialog).toEqual({ filters: ["Documents"], selected: "Documents" });

    xdotool("search", "--sync", "--onlyvisible", "--name", "^Open$", "windowfocus", "--sync");
    xdotool("key", "--delay", "60", "ctrl+l");
    xdotool("type", "--delay", "15", path);
    xdotool("key", "--delay", "60", "Return");
    await kest.waitFor(
      "document.querySelector('.viewer-controls .file-name')?.textContent === 'typed path.pdf' && " +
        "[...document.querySelectorAll('.pdf-text-layer span')].some((span) => span.textContent.includes('Chosen'))",
      30_000,
    );
  });
});
