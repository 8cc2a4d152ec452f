// @vitest-environment node
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Fingerprint } from "../host/identity";
import type { Annotation } from "../store/annotation";
import { createAnnotationStore, type AnnotationStore } from "../store/annotationStore";
import { createSqliteTestClient, type SqliteTestClient } from "../store/testing/sqliteAdapter";
import { openFingerprintTable, type FingerprintTable } from "./fingerprintTable";
import { recognise } from "./recognise";

const paper: Fingerprint = { size: 1200, modified: "100.5", sha256: "a".repeat(64), pdfId: ["c0ffee", "0d15ea5e"] };
const newVersion: Fingerprint = { size: 1300, modified: "200.0", sha256: "b".repeat(64) };

let folder: string;
let client: SqliteTestClient;
let store: AnnotationStore;
let table: FingerprintTable;
let onDisk: Map<string, Fingerprint>;
let hashed: string[];

beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "kest-identity-"));
  client = createSqliteTestClient(folder);
  store = createAnnotationStore(client);
  table = openFingerprintTable(client, store.openDatabase);
  onDisk = new Map();
  hashed = [];
});

afterEach(async () => {
  await client.close("sqlite:kest.db");
  rmSync(folder, { recursive: true, force: true });
});

let nextId = 1;
function mark(filePath: string): Annotation {
  const id = `00000000-0000-4000-8000-${String(nextId++).padStart(12, "0")}`;
  const at = "2025-01-01T00:00:00.000Z";
  return { id, filePath, page: 1, type: "region", color: "#E8A547", note: "n", region: { x: 0.1, y: 0.1, width: 0.2, height: 0.2 }, opacity: 1, createdAt: at, updatedAt: at };
}

const deps = () => ({
  table,
  async fingerprint(path: string, known: Fingerprint | null) {
    const print = onDisk.get(path)!;
    if (known && known.size === print.size && known.modified === print.modified) return known;
    hashed.push(path);
    return print;
  },
  filesExist: async (paths: string[]) => paths.map((path) => onDisk.has(path)),
});

/** A file with `marks` marks that Kest has opened once, so its fingerprint is stored. */
async function markedFile(path: string, marks: number, print = paper) {
  onDisk.set(path, print);
  for (let i = 0; i < marks; i++) await store.saveAnnotation(mark(path));
  await recognise(path, deps());
}

describe("recognise", () => {
  it("moves the marks of a file that is gone from its old path, and the moved file is then at home", async () => {
    await markedFile("/old/paper.pdf", 2);
    onDisk.delete("/old/paper.pdf");
    onDisk.set("/new/renamed.pdf", paper);

    expect(await recognise("/new/renamed.pdf", deps())).toEqual({ kind: "moved", from: "/old/paper.pdf", marks: 2 });
    expect(await store.listAnnotations("/new/renamed.pdf")).toHaveLength(2);
    expect(await store.listAnnotations("/old/paper.pdf")).toHaveLength(0);
    expect(await recognise("/new/renamed.pdf", deps())).toEqual({ kind: "nothing" });
  });

  it("offers the marks of a copy whose original is still there, and moves nothing", async () => {
    await markedFile("/docs/paper.pdf", 3);
    await markedFile("/docs/fewer.pdf", 1);
    onDisk.set("/mail/paper.pdf", paper);

    // The twin with the most marks is offered.
    expect(await recognise("/mail/paper.pdf", deps())).toEqual({ kind: "copy", from: "/docs/paper.pdf", marks: 3 });
    expect(await store.listAnnotations("/docs/paper.pdf")).toHaveLength(3);
    expect(await store.listAnnotations("/mail/paper.pdf")).toHaveLength(0);
  });

  it("tells once that a marked file changed in place, and keeps its marks", async () => {
    await markedFile("/docs/paper.pdf", 1);
    onDisk.set("/docs/paper.pdf", newVersion);

    expect(await recognise("/docs/paper.pdf", deps())).toEqual({ kind: "changed" });
    expect(await store.listAnnotations("/docs/paper.pdf")).toHaveLength(1);
    expect(await recognise("/docs/paper.pdf", deps())).toEqual({ kind: "nothing" });
  });

  it("finds nothing for unmarked twins, different content, or marks stored before fingerprints were kept", async () => {
    onDisk.set("/docs/blank.pdf", paper);
    await recognise("/docs/blank.pdf", deps()); // a print without marks
    onDisk.set("/docs/other.pdf", newVersion);
    await store.saveAnnotation(mark("/docs/legacy.pdf"));
    onDisk.set("/docs/legacy.pdf", paper);

    for (const path of ["/docs/other.pdf", "/docs/legacy.pdf"]) {
      expect(await recognise(path, deps()), path).toEqual({ kind: "nothing" });
    }
    // The legacy file's print is stored now, so a copy of it is recognised.
    onDisk.set("/copy/legacy.pdf", paper);
    expect(await recognise("/copy/legacy.pdf", deps())).toMatchObject({ kind: "copy", from: "/docs/legacy.pdf" });
  });

  it("hashes a file again only when its size or time changed", async () => {
    await markedFile("/docs/paper.pdf", 1);
    await recognise("/docs/paper.pdf", deps());
    expect(hashed).toEqual(["/docs/paper.pdf"]);
    onDisk.set("/docs/paper.pdf", { ...paper, modified: "300.0" });
    expect(await recognise("/docs/paper.pdf", deps())).toEqual({ kind: "nothing" });
    expect(hashed).toEqual(["/docs/paper.pdf", "/docs/paper.pdf"]);
    expect(await table.get("/docs/paper.pdf")).toEqual({ ...paper, modified: "300.0" });
  });
});
