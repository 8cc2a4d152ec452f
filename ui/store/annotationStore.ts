// Saves, lists and deletes marks in the SQLite database, bringing its schema up to date once per run.
import type { Annotation } from "./annotation";
import { decodeRow } from "./decodeRow";
import { rectText, rectsText, strokeText } from "./geometryText";
import {
  createFileIndex,
  createTable,
  databaseUrl,
  deleteStatement,
  legacyRepairs,
  listStatement,
  readStatement,
  saveStatement,
} from "./schema";
import type { SqlClient, SqlValue } from "./sqlClient";

export interface AnnotationStore {
  openDatabase(): Promise<string>;
  ensureColumn(name: string, declaredType: string): Promise<void>;
  saveAnnotation(annotation: Annotation): Promise<void>;
  listAnnotations(filePath: string): Promise<Annotation[]>;
  /** The one stored mark with this id, as a list would give it; null when there is none. */
  readAnnotation(id: string): Promise<Annotation | null>;
  deleteAnnotation(id: string): Promise<void>;
}

/** A mark's values in the order of the stored columns. */
export function rowValues(a: Annotation): SqlValue[] {
  return [
    a.id,
    a.filePath,
    a.page,
    a.type,
    a.color,
    a.note,
    a.rects ? rectsText(a.rects) : (a.unreadableGeometry?.rects ?? null),
    a.selectedText ?? null,
    a.region ? rectText(a.region) : (a.unreadableGeometry?.region ?? null),
    a.stroke ? strokeText(a.stroke) : (a.unreadableGeometry?.stroke ?? null),
    a.opacity,
    a.createdAt,
    a.updatedAt,
  ];
}

export function createAnnotationStore(client: SqlClient): AnnotationStore {
  // Kept as soon as the load returns: a failed schema step then shows up as
  // errors of later statements instead of re-running the preparation.
  let handle: string | undefined;
  let opening: Promise<string> | undefined;

  async function ensureColumn(name: string, declaredType: string): Promise<void> {
    const db = handle ?? (await openDatabase());
    const columns = await client.select(db, "PRAGMA table_info(annotations)");
    if (columns.some((column) => column.name === name)) return;
    await client.execute(db, `ALTER TABLE annotations ADD COLUMN ${name} ${declaredType}`);
  }

  async function prepare(): Promise<string> {
    const db = await client.load(databaseUrl);
    handle = db;
    await client.execute(db, createTable);
    await client.execute(db, createFileIndex);
    for (const repair of legacyRepairs) await client.execute(db, repair);
    await ensureColumn("opacity", "REAL");
    return db;
  }

  // Calls that arrive while the first opening is under way wait for it, so no
  // statement runs against a table that is still being prepared.
  function openDatabase(): Promise<string> {
    if (opening) return opening;
    if (handle !== undefined) return Promise.resolve(handle);
    opening = prepare().finally(() => {
      opening = undefined;
    });
    return opening;
  }

  return {
    openDatabase,
    ensureColumn,
    async saveAnnotation(annotation) {
      const db = await openDatabase();
      await client.execute(db, saveStatement, rowValues(annotation));
    },
    async listAnnotations(filePath) {
      const db = await openDatabase();
      const rows = await client.select(db, listStatement, [filePath]);
      return rows.map(decodeRow);
    },
    async readAnnotation(id) {
      const db = await openDatabase();
      const [row] = await client.select(db, readStatement, [id]);
      return row ? decodeRow(row) : null;
    },
    async deleteAnnotation(id) {
      const db = await openDatabase();
      await client.execute(db, deleteStatement, [id]);
    },
  };
}
