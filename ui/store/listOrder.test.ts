// @vitest-environment node
// A list changed one stored mark at a time stays the list the store would read back.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Annotation } from "./annotation";
import { createAnnotationStore, type AnnotationStore } from "./annotationStore";
import { withStoredMark, withoutMark } from "./listOrder";
import { createSqliteTestClient, type SqliteTestClient } from "./testing/sqliteAdapter";

const file = "/docs/paper.pdf";
const at = (second: number) => new Date(Date.UTC(2026, 0, 1, 0, 0, second)).toISOString();
const mark = (id: string, page: number, second: number, note = ""): Annotation => ({
  id,
  filePath: file,
  page,
  type: "region",
  color: "#8B9A4F",
  note,
  region: { x: 0.1, y: 0.2, width: 0.3, height: 0.1 },
  opacity: 1,
  createdAt: at(second),
  updatedAt: at(second),
});
const ids = (list: readonly Annotation[]) => list.map((listed) => listed.id);

describe("one stored mark put in its place", () => {
  const list = [mark("a", 1, 5), mark("b", 2, 1), mark("c", 2, 9), mark("d", 4, 0)];

  it.each([
    { case: "a new mark between two of its page", stored: mark("n", 2, 5), order: ["a", "b", "n", "c", "d"] },
    { case: "a new mark on a page before all others", stored: mark("n", 0, 99), order: ["n", "a", "b", "c", "d"] },
    { case: "a new mark after everything", stored: mark("n", 9, 0), order: ["a", "b", "c", "d", "n"] },
    { case: "a new mark made in the same millisecond as another goes after it", stored: mark("n", 2, 9), order: ["a", "b", "c", "n", "d"] },
    { case: "a changed note keeps the mark where it stands", stored: mark("b", 2, 1, "why"), order: ["a", "b", "c", "d"] },
    { case: "a mark stored on another page moves there", stored: mark("b", 4, 1), order: ["a", "c", "d", "b"] },
  ])("$case", ({ stored, order }) => {
    const next = withStoredMark(list, stored);
    expect(ids(next)).toEqual(order);
    expect(next.find((listed) => listed.id === stored.id)).toBe(stored);
    // Every other mark keeps its object, so its card and its overlay are not drawn again.
    for (const kept of list.filter((listed) => listed.id !== stored.id)) expect(next).toContain(kept);
    expect(ids(list)).toEqual(["a", "b", "c", "d"]);
  });

  it("a removed mark leaves the others as they were, and removing an unknown one changes nothing", () => {
    expect(ids(withoutMark(list, "c"))).toEqual(["a", "b", "d"]);
    expect(withoutMark(list, "unknown")).toBe(list);
  });
});

describe("against the store's own list", () => {
  let folder: string;
  let client: SqliteTestClient;
  let store: AnnotationStore;

  beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), "kest-list-order-"));
    client = createSqliteTestClient(folder);
    store = createAnnotationStore(client);
  });

  afterEach(async () => {
    await client.close("sqlite:kest.db").catch(() => {});
    rmSync(folder, { recursive: true, force: true });
  });

  it("saves, note changes, deletes and restores, applied one at a time, give the list read afresh", async () => {
    // A fixed walk over few pages and few distinct times, so pages and times repeat often.
    let seed = 7;
    const next = (n: number) => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % n;
    const removed: Annotation[] = [];
    let shown: Annotation[] = [];
    for (let step = 0; step < 120; step++) {
      const choice = next(4);
      if (choice === 0 && shown.length > 0) {
        const gone = shown[next(shown.length)]!;
        await store.deleteAnnotation(gone.id);
        removed.push(gone);
        shown = withoutMark(shown, gone.id);
      } else {
        const restored = choice === 1 ? removed.pop() : undefined;
        const changed = choice === 2 && shown.length > 0 ? { ...shown[next(shown.length)]!, note: `step ${step}` } : undefined;
        const saved = restored ?? changed ?? mark(`m${step}`, 1 + next(3), next(4));
        await store.saveAnnotation(saved);
        shown = withStoredMark(shown, (await store.readAnnotation(saved.id))!);
      }
      // Marks of equal page and time may stand in either order in a list read afresh.
      const listed = await store.listAnnotations(file);
      const key = (listed: Annotation) => `${listed.page} ${listed.createdAt}`;
      expect(shown.map(key)).toEqual(listed.map(key));
      expect([...shown].sort((x, y) => x.id.localeCompare(y.id))).toEqual([...listed].sort((x, y) => x.id.localeCompare(y.id)));
    }
  });

  it("reads back one mark as the list gives it, and nothing for an id not stored", async () => {
    const saved = mark("one", 3, 1, "a note");
    await store.saveAnnotation(saved);
    expect(await store.readAnnotation("one")).toEqual((await store.listAnnotations(file))[0]);
    expect(await store.readAnnotation("one")).toEqual(saved);
    expect(await store.readAnnotation("none")).toBeNull();
  });
});
