// Stores the marks of an import, and where each came from, in one transaction each in the
// host; finds which ids stored marks already have.
import { rowValues } from "../store/annotationStore";
import { storedColumns } from "../store/schema";
import type { Annotation } from "../store/annotation";
import type { SqlClient, SqlValue } from "../store/sqlClient";

/** An SQL service that also runs one statement for many rows in one transaction. */
export interface BulkSqlClient extends SqlClient {
  executeMany(handle: string, query: string, rows: SqlValue[][]): Promise<unknown>;
}

const insertMark = `INSERT OR REPLACE INTO annotations (${storedColumns.join(", ")}) VALUES (${storedColumns
  .map((_, column) => `$${column + 1}`)
  .join(", ")})`;

export async function saveMarks(client: BulkSqlClient, db: string, marks: Annotation[]): Promise<void> {
  if (marks.length === 0) return;
  await client.executeMany(db, insertMark, marks.map(rowValues));
}

export async function takenIds(client: SqlClient, db: string, ids: string[]): Promise<Set<string>> {
  if (ids.length === 0) return new Set();
  // One statement however many ids: the list goes as one JSON text.
  const rows = await client.select(db, "SELECT id FROM annotations WHERE id IN (SELECT value FROM json_each($1))", [
    JSON.stringify(ids),
  ]);
  return new Set(rows.map((row) => String(row.id)));
}
