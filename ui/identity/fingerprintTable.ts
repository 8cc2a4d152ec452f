// The fingerprints of files opened with marks, kept beside the annotations in a table of their own.
import type { Fingerprint } from "../host/identity";
import type { SqlClient } from "../store/sqlClient";

export const createFingerprintTable = `CREATE TABLE IF NOT EXISTS file_fingerprints (
  filePath TEXT PRIMARY KEY,
  size INTEGER NOT NULL,
  modified TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  pdfId TEXT,
  checkedAt TEXT NOT NULL
)`;

export const createFingerprintIndex =
  "CREATE INDEX IF NOT EXISTS idx_file_fingerprints_sha256 ON file_fingerprints(sha256)";

/** A path whose stored fingerprint matches, with the number of marks stored under it. */
export interface MarkedTwin {
  filePath: string;
  marks: number;
}

export interface FingerprintTable {
  get(filePath: string): Promise<Fingerprint | null>;
  put(filePath: string, print: Fingerprint): Promise<void>;
  marksOf(filePath: string): Promise<number>;
  /** Other paths with the same content that hold marks, those with the most marks first. */
  markedTwins(print: Fingerprint, except: string): Promise<MarkedTwin[]>;
  /** Gives every mark of `from` to `to`; no mark is removed or re-created. */
  moveMarks(from: string, to: string): Promise<void>;
}

/** `database` opens the marks' database (the annotation store's handle) once per run. */
export function openFingerprintTable(client: SqlClient, database: () => Promise<string>): FingerprintTable {
  let ready: Promise<string> | undefined;
  const open = () =>
    (ready ??= (async () => {
      const db = await database();
      await client.execute(db, createFingerprintTable);
      await client.execute(db, createFingerprintIndex);
      return db;
    })().catch((error: unknown) => {
      ready = undefined;
      throw error;
    }));

  return {
    async get(filePath) {
      const db = await open();
      const rows = await client.select(
        db,
        "SELECT size, modified, sha256, pdfId FROM file_fingerprints WHERE filePath = $1",
        [filePath],
      );
      const row = rows[0];
      if (!row) return null;
      const print: Fingerprint = { size: Number(row.size), modified: String(row.modified), sha256: String(row.sha256) };
      if (typeof row.pdfId === "string") {
        const [permanent, changing] = row.pdfId.split(" ");
        if (permanent && changing) print.pdfId = [permanent, changing];
      }
      return print;
    },
    async put(filePath, print) {
      const db = await open();
      await client.execute(
        db,
        "INSERT OR REPLACE INTO file_fingerprints (filePath, size, modified, sha256, pdfId, checkedAt) VALUES ($1, $2, $3, $4, $5, $6)",
        [filePath, print.size, print.modified, print.sha256, print.pdfId ? print.pdfId.join(" ") : null, new Date().toISOString()],
      );
    },
    async marksOf(filePath) {
      const db = await open();
      const rows = await client.select(db, "SELECT COUNT(*) AS marks FROM annotations WHERE filePath = $1", [filePath]);
      return Number(rows[0]?.marks ?? 0);
    },
    async markedTwins(print, except) {
      const db = await open();
      const rows = await client.select(
        db,
        `SELECT f.filePath AS filePath, COUNT(a.id) AS marks FROM file_fingerprints f
         JOIN annotations a ON a.filePath = f.filePath
         WHERE f.sha256 = $1 AND f.size = $2 AND f.filePath != $3
         GROUP BY f.filePath ORDER BY marks DESC, f.checkedAt DESC`,
        [print.sha256, print.size, except],
      );
      return rows.map((row) => ({ filePath: String(row.filePath), marks: Number(row.marks) }));
    },
    async moveMarks(from, to) {
      const db = await open();
      await client.execute(db, "UPDATE annotations SET filePath = $2 WHERE filePath = $1", [from, to]);
    },
  };
}
