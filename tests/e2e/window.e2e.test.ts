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

  it("opens nothing for a script's own navigations, and no mail link that attaches a file", async () => {
    const openedLinks = async () => (await kest.callHost<string[]>("automation", "openedLinks")).value ?? [];
    const before = await openedLinks();
    await kest.execute(`
      for (let i = 0; i < 5; i++) location.href = 'https://example.com/scripted-' + i;
      location.assign('mailto:someone@example.com?subject=scripted');
      setTimeout(() => { location.href = 'http://example.com/later'; }, 50);
      const a = document.createElement('a');
      a.href = 'https://example.com/script-clicked';
      a.target = '_blank';
      document.body.appendChild(a);
      a.click();
      a.remove();
      return null;`);
    await new Promise((r) => setTimeout(r, 600));
    expect(await openedLinks()).toEqual(before);
    expect(await kest.session.url()).toBe("kest://app/index.html");

    // Real clicks: a mail link that asks for an attachment stays closed, a plain one opens.
    for (const [id, href] of [
      ["attaching-link", "mailto:someone@example.com?subject=x&attach=/etc/passwd"],
      ["mail-link", "mailto:someone@example.com?subject=Notes"],
    ]) {
      await kest.execute(
        `const a = document.createElement('a');
         a.href = arguments[1]; a.target = '_blank'; a.id = arguments[0]; a.textContent = 'mail';
         a.style = 'position:fixed;left:300px;top:300px;z-index:99;font-size:30px';
         document.body.appendChild(a);
         return null;`,
        id,
        href,
      );
      await kest.click(`#${id}`);
      await kest.execute("document.getElementById(arguments[0]).remove(); return null", id);
    }
    let links: string[] = [];
    for (let i = 0; i < 100 && links.length === before.length; i++) {
      await new Promise((r) => setTimeout(r, 50));
      links = await openedLinks();
    }
    await new Promise((r) => setTimeout(r, 300));
    expect(await openedLinks()).toEqual([...before, "mailto:someone@example.com?subject=Notes"]);
  });
});
