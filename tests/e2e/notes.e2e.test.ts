// The notes pane with real keys and pointer: a note written, stored and back after a
// restart, a link handed to the system, and the list following the mark under the pointer.
import { join } from "node:path";
import Database from "better-sqlite3";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { Kest, type Profile } from "./support/kest";
import { boxOf, openThroughDialog } from "./support/page";

interface StoredNote {
  id: string;
  note: string;
  createdAt: string;
  updatedAt: string;
}

function storedNotes(profile: Profile): StoredNote[] {
  const db = new Database(join(profile.config, "com.kest.app", "kest.db"), { readonly: true, fileMustExist: true });
  try {
    return db.prepare("SELECT id, note, createdAt, updatedAt FROM annotations ORDER BY createdAt").all() as StoredNote[];
  } finally {
    db.close();
  }
}

const isoTime = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;
const note = "First line\nsee https://example.com/paper?x=1.";
const link = "https://example.com/paper?x=1.";

/** Whether the `index`-th card lies wholly inside the list's visible area. */
function cardInView(index: number): string {
  return `(() => {
    const list = document.querySelector('.notes-list').getBoundingClientRect();
    const card = document.querySelectorAll('.note-card')[${index}]?.getBoundingClientRect();
    return !!card && card.top >= list.top - 0.5 && card.bottom <= list.bottom + 0.5;
  })()`;
}

async function openPdf(kest: Kest, path: string): Promise<void> {
  await openThroughDialog(kest, path);
  await kest.waitFor("document.querySelector('.pdf-text-layer span')");
}

/** A region dragged on the first page between two points given in page pixels. */
async function dragRegion(kest: Kest, from: [number, number], to: [number, number]): Promise<void> {
  const page = await boxOf(kest, ".page-frame");
  await kest.pointer(
    ["move", page.left + from[0], page.top + from[1]],
    ["down"],
    ["move", page.left + (from[0] + to[0]) / 2, page.top + (from[1] + to[1]) / 2],
    ["move", page.left + to[0], page.top + to[1]],
    ["up"],
  );
}

describe("notes pane", () => {
  let kest: Kest;
  let paper: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    paper = writeTextPdf(join(kest.profile.root, "paper.pdf"), ["A page with one region"]);
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("stores a note typed on a mark, keeps its creation time, and shows it after a restart", async () => {
    await openPdf(kest, paper);
    await kest.click('.segmented button[title^="Drag"]');
    await dragRegion(kest, [100, 200], [300, 260]);
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    const [before] = storedNotes(kest.profile);
    expect(before).toMatchObject({ note: "" });

    await kest.click(".note-card .placeholder");
    await kest.waitFor("document.activeElement?.matches('.note-edit textarea')");
    // Plain Enter is a line break; Control+Enter saves.
    kest.typeText("First line");
    kest.keys("Return");
    kest.typeText("see https://example.com/paper?x=1.");
    kest.keys("ctrl+Return");
    await kest.waitFor("!document.querySelector('.note-edit') && document.querySelector('.note-card-body a')");
    const [after] = storedNotes(kest.profile);
    expect(after).toMatchObject({ id: before!.id, note, createdAt: before!.createdAt });
    expect(after!.updatedAt).toMatch(isoTime);
    expect(after!.updatedAt > before!.updatedAt).toBe(true);

    // Escape leaves the editor without storing what was typed. The press lands
    // on the first line's first word, clear of the link.
    const body = await boxOf(kest, ".note-card-body");
    await kest.clickAt(body.left + 4, body.top + 8);
    await kest.waitFor("document.activeElement?.matches('.note-edit textarea')");
    kest.typeText(" more");
    kest.keys("Escape");
    await kest.waitFor("!document.querySelector('.note-edit')");
    expect(storedNotes(kest.profile)).toEqual([after]);
    // The editor went away under the resting pointer; moving off the card still ends its hover.
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(["move", page.left + 50, page.top + 500]);
    await kest.waitFor("!document.querySelector('.note-card.active')");

    kest = await kest.restart();
    await openPdf(kest, paper);
    await kest.waitFor("document.querySelector('.note-card-body a')");
    expect(await kest.execute("return document.querySelector('.note-card-body').textContent")).toBe(note);
  });

  it("hands a link in a note to the system, stays on the app and does not start editing", async () => {
    await kest.click(".note-card-body a");
    // The click travels through the web process's policy decision: on a busy machine that takes a while.
    let links: string[] = [];
    for (let i = 0; i < 100 && links.length === 0; i++) {
      await new Promise((r) => setTimeout(r, 50));
      links = (await kest.callHost<string[]>("automation", "openedLinks")).value ?? [];
    }
    await new Promise((r) => setTimeout(r, 300));
    expect((await kest.callHost<string[]>("automation", "openedLinks")).value).toEqual([link]);
    expect(await kest.session.url()).toBe("kest://app/index.html");
    expect(await kest.execute("return !!document.querySelector('.note-edit')")).toBe(false);
  });

  it("scrolls the list to the card of a mark hovered in the viewer, and back to the selected card after", async () => {
    const stack = writeTextPdf(join(kest.profile.root, "stack.pdf"), ["Twelve regions, one under another"]);
    await openPdf(kest, stack);
    await kest.click('.segmented button[title^="Drag"]');
    const rows = 12;
    for (let row = 0; row < rows; row++) {
      await dragRegion(kest, [400, 140 + row * 45], [520, 170 + row * 45]);
      await kest.waitFor(`document.querySelectorAll('.note-card').length === ${row + 1}`);
    }
    // Select the first card: the list shows it, and the last card lies below the fold.
    await kest.click(".note-card .note-card-meta .kind");
    await kest.waitFor(`${cardInView(0)} && !${cardInView(rows - 1)}`);

    // Erase lets the pointer reach the marks; hovering does not erase.
    await kest.click('.segmented button[title^="Click"]');
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(["move", page.left + 460, page.top + 155 + (rows - 1) * 45]);
    await kest.waitFor(`document.querySelectorAll('.note-card')[${rows - 1}].classList.contains('active')`);
    await kest.waitFor(cardInView(rows - 1));

    // Off the marks, the list returns to the selected card.
    await kest.pointer(["move", page.left + 150, page.top + 500]);
    await kest.waitFor(`${cardInView(0)} && !${cardInView(rows - 1)}`);
    expect(await kest.execute("return document.querySelectorAll('.note-card').length")).toBe(rows);
  });
});
