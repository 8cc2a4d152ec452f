// What reaches the window from outside the page: dropped files and followed links.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { Kest } from "./support/kest";

describe("window", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("opens a dropped PDF as the open command would, and a dropped text file as typeless", async () => {
    const pdf = writeTextPdf(join(kest.profile.root, "dropped.pdf"), ["Dropped here"]);
    expect(await kest.execute("return !!document.querySelector('.welcome')")).toBe(true);
    expect((await kest.callHost("automation", "dropFiles", { paths: [pdf] })).ok).toBe(true);
    await kest.waitFor("!document.querySelector('.welcome')");

    const notes = join(kest.profile.root, "notes.txt");
    writeFileSync(notes, "plain text");
    await kest.callHost("automation", "dropFiles", { paths: [notes] });
    await kest.waitFor("!!document.querySelector('.welcome')");
  });

  it("hands links to the system and stays on the app", async () => {
    await kest.execute(`
      const a = document.createElement('a');
      a.href = 'https://example.com/paper?x=1';
      a.target = '_blank';
      a.rel = 'noopener noreferrer';
      a.textContent = 'a link to follow';
      a.id = 'followed-link';
      a.style = 'position:fixed;left:300px;top:300px;z-index:99;font-size:30px';
      document.body.appendChild(a);
      return null;`);
    // A real click: a script's click() on a new-window link is no user gesture.
    await kest.click("#followed-link");
    let links: string[] = [];
    for (let i = 0; i < 100 && links.length === 0; i++) {
      await new Promise((r) => setTimeout(r, 50));
      links = (await kest.callHost<string[]>("automation", "openedLinks")).value ?? [];
    }
    expect(links).toContain("https://example.com/paper?x=1");
    expect(await kest.session.url()).toBe("kest://app/index.html");
  });
});
