// @vitest-environment node
import Database from "better-sqlite3";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Annotation } from "./annotation";
import { createAnnotationStore } from "./annotationStore";
import { createSqliteTestClient, type SqliteTestClient } from "./testing/sqliteAdapter";

const url = "sqlite:kest.db";
let folder: string;
let clients: SqliteTestClient[];

beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "kest-store-"));
  clients = [];
});

afterEach(async () => {
  for (const client of clients) await client.close(url).catch(() => {});
  rmSync(folder, { recursive: true, force: true });
  vi.restoreAllMocks();
});

/** One run of the program: a fresh connection and a store that has not opened the database yet. */
function startRun() {
  const client = createSqliteTestClient(folder);
  clients.push(client);
  return { client, store: createAnnotationStore(client) };
}

async function restart(times = 1) {
  for (const client of clients.splice(0)) await client.close(url);
  let run = startRun();
  for (let i = 1; i < times; i++) {
    await run.store.openDatabase();
    await run.client.close(url);
    run = startRun();
  }
  return run;
}

function mark(overrides: Partial<Annotation>): Annotation {
  return {
    id: "00000000-0000-4000-8000-000000000001",
    filePath: "/docs/paper.pdf",
    page: 1,
    type: "region",
    color: "#E8A547",
    note: "",
    region: { x: 0.1, y: 0.2, width: 0.3, height: 0.05 },
    opacity: 1,
    createdAt: "2024-05-01T10:00:00.000Z",
    updatedAt: "2024-05-01T10:00:00.000Z",
    ...overrides,
  };
}

const legacyTable = `CREATE TABLE annotations (
  id TEXT PRIMARY KEY, filePath TEXT NOT NULL, page INTEGER NOT NULL,
  type TEXT NOT NULL DEFAULT 'highlight', color TEXT NOT NULL DEFAULT '#E8A547',
  note TEXT NOT NULL DEFAULT '', rects TEXT, selectedText TEXT, region TEXT, stroke TEXT,
  createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL)`;

const strokeJson = '{"points":[{"x":0.5,"y":0.5},{"x":0.52,"y":0.51}],"width":0.0028}';
const rectsJson = '[{"x":0.1,"y":0.2,"width":0.3,"height":0.02}]';
const regionJson = '{"x":0.1,"y":0.2,"width":0.3,"height":0.05}';

/** A database written by an earlier version: no opacity column, kinds named "paint". */
function writeLegacyDatabase(rows: Array<[id: string, type: string, rects: string | null, region: string | null, stroke: string | null]>) {
  const db = new Database(join(folder, "kest.db"));
  db.exec(legacyTable);
  const insert = db.prepare(
    "INSERT INTO annotations (id, filePath, page, type, rects, selectedText, region, stroke, createdAt, updatedAt) VALUES (?, '/old.pdf', 1, ?, ?, NULL, ?, ?, ?, ?)",
  );
  rows.forEach(([id, type, rects, region, stroke], index) => {
    const at = `2023-01-01T00:00:0${index}.000Z`;
    insert.run(id, type, rects, region, stroke, at, at);
  });
  db.close();
}

describe("AnnotationStore on a real SQLite database", () => {
  it("creates the table, its index and the opacity column on the first run", async () => {
    const { client, store } = startRun();
    expect(await store.listAnnotations("/any.pdf")).toEqual([]);
    const db = client.database(url);
    const columns = db.prepare("PRAGMA table_info(annotations)").all() as Array<{ name: string; type: string }>;
    expect(columns.map((c) => `${c.name} ${c.type}`)).toEqual([
      "id TEXT", "filePath TEXT", "page INTEGER", "type TEXT", "color TEXT", "note TEXT", "rects TEXT",
      "selectedText TEXT", "region TEXT", "stroke TEXT", "createdAt TEXT", "updatedAt TEXT", "opacity REAL",
    ]);
    expect(db.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'idx_annotations_file'").all()).toHaveLength(1);
    expect(db.pragma("journal_mode", { simple: true })).toBe("wal");
  });

  it("repairs a database from before opacity and the kinds of today", async () => {
    writeLegacyDatabase([
      ["paint-stroke", "paint", null, null, strokeJson],
      ["paint-rects", "paint", rectsJson, null, null],
      ["paint-nothing", "paint", null, null, null],
      ["highlight-empty", "highlight", "", null, ""],
      ["highlight-stroke", "highlight", null, null, strokeJson],
      ["text-highlight", "highlight", rectsJson, null, null],
      ["drawing", "draw", null, null, strokeJson],
      ["region", "region", null, regionJson, null],
    ]);
    const { store } = startRun();
    const listed = await store.listAnnotations("/old.pdf");
    expect(listed.map((a) => [a.id, a.type, a.opacity])).toEqual([
      ["paint-stroke", "draw", 0.92],
      ["paint-rects", "highlight", 0.5],
      ["highlight-stroke", "draw", 0.92],
      ["text-highlight", "highlight", 0.5],
      ["drawing", "draw", 0.92],
      ["region", "region", 1],
    ]);
  });

  it("keeps a text highlight through any number of restarts", async () => {
    const highlight = mark({
      type: "highlight",
      region: undefined,
      rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }],
      selectedText: "kept",
      opacity: 0.5,
    });
    await startRun().store.saveAnnotation(highlight);
    const { store } = await restart(4);
    expect(await store.listAnnotations(highlight.filePath)).toEqual([highlight]);
  });

  it("round-trips every kind and lists a file by page, then creation time", async () => {
    const { store } = startRun();
    const drawing = mark({
      id: "d", page: 2, type: "draw", region: undefined, opacity: 0.7, createdAt: "2024-05-01T10:00:00.000Z",
      stroke: { points: [{ x: -0.1, y: 1.25 }, { x: 0.1 + 0.2, y: 0.5 }], width: 0.0055 },
    });
    const region = mark({ id: "r", page: 2, region: { x: 0.9, y: 0.1, width: 0.3, height: 0.005 }, createdAt: "2024-04-01T10:00:00.000Z" });
    const highlight = mark({
      id: "h", page: 10, type: "highlight", region: undefined, note: "with\nlines", selectedText: "text",
      rects: [{ x: 0, y: 0, width: 1, height: 0.1 }, { x: 0, y: 0.1, width: 0.5, height: 0.1 }], opacity: 0.25,
    });
    const first = mark({ id: "f", page: 1, createdAt: "2025-01-01T00:00:00.000Z" });
    for (const a of [highlight, drawing, region, first]) await store.saveAnnotation(a);
    await store.saveAnnotation(mark({ id: "other-file", filePath: "/docs/paper.PDF" }));

    expect(await store.listAnnotations("/docs/paper.pdf")).toEqual([first, region, drawing, highlight]);
    expect(await store.listAnnotations("/docs/missing.pdf")).toEqual([]);
  });

  it("stores numbers as the host binds them and reads back integers and reals", async () => {
    const { client, store } = startRun();
    await store.saveAnnotation(mark({ page: 2, opacity: 1 }));
    const [read] = await store.listAnnotations("/docs/paper.pdf");
    expect(read?.page).toBe(2);
    expect(Number.isInteger(read?.page)).toBe(true);
    expect(read?.opacity).toBe(1);
    const stored = client.database(url).prepare("SELECT typeof(page) AS page, typeof(opacity) AS opacity FROM annotations").get();
    expect(stored).toEqual({ page: "integer", opacity: "real" });
  });

  it("replaces the whole row when an id is saved again, creation time included", async () => {
    const { store } = startRun();
    await store.saveAnnotation(mark({ note: "first", color: "#8B9A4F" }));
    const replacement = mark({ note: "", createdAt: "2030-01-01T00:00:00.000Z", updatedAt: "2030-01-01T00:00:00.000Z" });
    await store.saveAnnotation(replacement);
    expect(await store.listAnnotations("/docs/paper.pdf")).toEqual([replacement]);
  });

  it("deletes by id and accepts an id that no row has", async () => {
    const { store } = startRun();
    await store.saveAnnotation(mark({ id: "a" }));
    await store.saveAnnotation(mark({ id: "b" }));
    await store.deleteAnnotation("a");
    await store.deleteAnnotation("no-such-id");
    expect((await store.listAnnotations("/docs/paper.pdf")).map((a) => a.id)).toEqual(["b"]);
  });

  it("lists a file whose one mark has broken geometry, without that geometry", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { client, store } = startRun();
    await store.saveAnnotation(mark({ id: "good" }));
    await store.saveAnnotation(mark({ id: "broken", type: "draw", region: undefined, note: "my note", stroke: { points: [{ x: 0, y: 0 }, { x: 1, y: 1 }], width: 0.01 } }));
    client.database(url).prepare("UPDATE annotations SET stroke = '{\"points\":[' WHERE id = 'broken'").run();

    const listed = await store.listAnnotations("/docs/paper.pdf");
    expect(listed.map((a) => a.id).sort()).toEqual(["broken", "good"]);
    const broken = listed.find((a) => a.id === "broken");
    expect(broken?.note).toBe("my note");
    expect(broken && "stroke" in broken).toBe(false);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^\[kest\] .*broken/));
  });

  it.each([
    ["a note edit", async (store: ReturnType<typeof startRun>["store"], listed: Annotation) => {
      await store.saveAnnotation({ ...listed, note: "written later", updatedAt: "2024-06-01T00:00:00.000Z" });
    }],
    ["an undone deletion", async (store: ReturnType<typeof startRun>["store"], listed: Annotation) => {
      await store.deleteAnnotation(listed.id);
      await store.saveAnnotation({ ...listed, note: "written later" });
    }],
  ])("keeps the stored text of a damaged highlight's geometry through %s and a restart", async (_, change) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const damaged = '[{"x":0.1,"y":';
    const { client, store } = startRun();
    await store.saveAnnotation(mark({ id: "damaged", type: "highlight", region: undefined, rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }], selectedText: "words", note: "first" }));
    client.database(url).prepare("UPDATE annotations SET rects = ? WHERE id = 'damaged'").run(damaged);

    const [listed] = await store.listAnnotations("/docs/paper.pdf");
    expect(listed && "rects" in listed).toBe(false);
    await change(store, listed!);

    // The next run's repairs delete highlights without geometry: this one must still have its text.
    const next = await restart();
    const [relisted] = await next.store.listAnnotations("/docs/paper.pdf");
    expect(relisted).toMatchObject({ id: "damaged", note: "written later", selectedText: "words" });
    const row = next.client.database(url).prepare("SELECT rects, note FROM annotations WHERE id = 'damaged'").get();
    expect(row).toEqual({ rects: damaged, note: "written later" });
  });

  it("refuses to store geometry with numbers that JSON cannot hold", async () => {
    const { store } = startRun();
    await expect(store.saveAnnotation(mark({ region: { x: NaN, y: 0, width: 0.1, height: 0.1 } }))).rejects.toThrow(/cannot be stored/);
    expect(await store.listAnnotations("/docs/paper.pdf")).toEqual([]);
  });

  it("opens the database once for calls that arrive together, and loads again after a failed load", async () => {
    const client = createSqliteTestClient(folder);
    clients.push(client);
    let failNextLoad = true;
    const load = vi.fn(async (connection: string) => {
      if (failNextLoad) {
        failNextLoad = false;
        throw new Error("Couldn't create app config dir");
      }
      return client.load(connection);
    });
    const store = createAnnotationStore({ ...client, load });

    await expect(store.listAnnotations("/a.pdf")).rejects.toThrow("Couldn't create app config dir");
    await Promise.all([store.listAnnotations("/a.pdf"), store.saveAnnotation(mark({})), store.deleteAnnotation("x")]);
    expect(load).toHaveBeenCalledTimes(2);
    expect(load).toHaveBeenLastCalledWith("sqlite:kest.db");
  });

  it("keeps the handle after a failed schema step and does not repeat the preparation", async () => {
    const client = createSqliteTestClient(folder);
    clients.push(client);
    let failIndex = true;
    const execute = vi.fn(async (handle: string, query: string, values?: Parameters<typeof client.execute>[2]) => {
      if (failIndex && query.startsWith("CREATE INDEX")) {
        failIndex = false;
        throw new Error("disk I/O error");
      }
      return client.execute(handle, query, values);
    });
    const store = createAnnotationStore({ ...client, execute });
    await expect(store.openDatabase()).rejects.toThrow("disk I/O error");
    await expect(store.saveAnnotation(mark({}))).rejects.toThrow(/opacity/);
    expect(execute.mock.calls.filter(([, query]) => query.startsWith("CREATE TABLE"))).toHaveLength(1);
  });
});
