// @vitest-environment node
// The import's writes against a real SQLite: marks in one call, taken ids in one query, and
// the origins of marks that follow the marks' file.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, expect, it } from "vitest";
import type { Annotation } from "../store/annotation";
import { createAnnotationStore, type AnnotationStore } from "../store/annotationStore";
import { createSqliteTestClient, type SqliteTestClient } from "../store/testing/sqliteAdapter";
import { openOriginTable } from "./originTable";
import { saveMarks, takenIds, type BulkSqlClient } from "./storeMarks";

let folder: string;
let client: SqliteTestClient & BulkSqlClient;
let store: AnnotationStore;
let calls: string[];

beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "kest-import-"));
  const base = createSqliteTestClient(folder);
  calls = [];
  client = {
    ...base,
    // As the host runs it: one statement, every row bound in turn, one transaction.
    async executeMany(handle, query, rows) {
      calls.push(query);
      const db = base.database(handle);
      const statement = db.prepare(query);
      db.transaction(() => rows.forEach((row) => statement.run(Object.fromEntries(row.map((value, i) => [String(i + 1), value])))))();
    },
  };
  store = createAnnotationStore(client);
});

afterEach(() => rmSync(folder, { recursive: true, force: true }));

const at = "2025-01-01T00:00:00.000Z";
function region(id: string, filePath: string): Annotation {
  return { id, filePath, page: 1, type: "region", color: "#E8A547", note: `note ${id}`, region: { x: 0.1, y: 0.1, width: 0.2, height: 0.2 }, opacity: 1, createdAt: at, updatedAt: at };
}

it("stores many marks in one call that read back whole, and finds which ids are taken in one query", async () => {
  const db = await store.openDatabase();
  const marks = Array.from({ length: 1200 }, (_, i) => region(`m-${i}`, "/f.pdf"));
  await saveMarks(client, db, marks);
  expect(calls).toHaveLength(1);
  expect(await store.listAnnotations("/f.pdf")).toEqual(marks);
  const asked = [...Array.from({ length: 1000 }, (_, i) => `m-${i * 2}`), "quote'd", "none"];
  expect(await takenIds(client, db, asked)).toEqual(new Set(asked.filter((id) => Number(id.slice(2)) < 1200)));
  expect(await takenIds(client, db, [])).toEqual(new Set());
});

it("gives the origins of a file's marks, wherever the marks moved, and corrects them", async () => {
  const db = await store.openDatabase();
  await saveMarks(client, db, [region("a", "/old.pdf"), region("b", "/old.pdf"), region("c", "/other.pdf")]);
  const origins = openOriginTable(client, store.openDatabase);
  await origins.record([
    { markId: "a", sourceRef: "4R" },
    { markId: "b", sourceRef: "4R" },
    { markId: "c", sourceRef: "9R" },
  ]);
  await client.execute(db, "UPDATE annotations SET filePath = '/new.pdf' WHERE filePath = '/old.pdf'");
  await store.deleteAnnotation("b");
  await origins.record([{ markId: "a", sourceRef: "5R" }]);
  expect(await origins.originsOf("/new.pdf")).toEqual([{ markId: "a", sourceRef: "5R" }]);
  expect(await origins.originsOf("/old.pdf")).toEqual([]);
});
