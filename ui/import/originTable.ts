// Which of the document's own annotations each imported mark stands for, kept in a
// table of its own: the page hides those annotations from its first drawing on
// reopening, before the document's annotations have been read again.
import type { BulkSqlClient } from "./storeMarks";

export const createOriginTable = `CREATE TABLE IF NOT EXISTS annotation_origins (
  markId TEXT PRIMARY KEY,
  sourceRef TEXT NOT NULL
)`;

/** A mark and the engine's id ("12R") of the document's annotation it was made of. */
export interface MarkOrigin {
  markId: string;
  sourceRef: string;
}

export interface OriginTable {
  /** The origins of the marks stored under `filePath`; those of deleted marks are left out. */
  originsOf(filePath: string): Promise<MarkOrigin[]>;
  /** Records (or corrects) the origins of these marks, in one transaction. */
  record(origins: MarkOrigin[]): Promise<void>;
}

/** `database` opens the marks' database (the annotation store's handle) once per run. */
export function openOriginTable(client: BulkSqlClient, database: () => Promise<string>): OriginTable {
  let ready: Promise<string> | undefined;
  const open = () =>
    (ready ??= (async () => {
      const db = await database();
      await client.execute(db, createOriginTable);
      return db;
    })().catch((error: unknown) => {
      ready = undefined;
      throw error;
    }));

  return {
    async originsOf(filePath) {
      const db = await open();
      const rows = await client.select(
        db,
        `SELECT o.markId AS markId, o.sourceRef AS sourceRef FROM annotation_origins o
         JOIN annotations a ON a.id = o.markId WHERE a.filePath = $1`,
        [filePath],
      );
      return rows.map((row) => ({ markId: String(row.markId), sourceRef: String(row.sourceRef) }));
    },
    async record(origins) {
      if (origins.length === 0) return;
      const db = await open();
      await client.executeMany(
        db,
        "INSERT OR REPLACE INTO annotation_origins (markId, sourceRef) VALUES ($1, $2)",
        origins.map((origin) => [origin.markId, origin.sourceRef]),
      );
    },
  };
}
