// Stores many marks in few statements, and finds which ids stored marks already have.
import { rowValues } from "../store/annotationStore";
import { storedColumns } from "../store/schema";
import type { Annotation } from "../store/annotation";
import type { SqlClient } from "../store/sqlClient";

// SQLite takes up to 32,766 bound values per statement; rows of 13 values stay well inside.
const rowsPerStatement = 500;

export async function saveMarks(client: SqlClient, db: string, marks: Annotation[]): Promise<void> {
  for (let start = 0; start < marks.length; start += rowsPerStatement) {
    const rows = marks.slice(start, start + rowsPerStatement);
    const values = rows.flatMap(rowValues);
    const tuples = rows.map((_, row) => `(${storedColumns.map((_, column) => `$${row * storedColumns.length + column + 1}`).join(", ")})`);
    await client.execute(db, `INSERT OR REPLACE INTO annotations (${storedColumns.join(", ")}) VALUES ${tuples.join(", ")}`, values);
  }
}

export async function takenIds(client: SqlClient, db: string, ids: string[]): Promise<Set<string>> {
  const taken = new Set<string>();
  for (let start = 0; start < ids.length; start += rowsPerStatement) {
    const chunk = ids.slice(start, start + rowsPerStatement);
    const rows = await client.select(db, `SELECT id FROM annotations WHERE id IN (${chunk.map((_, i) => `$${i + 1}`).join(", ")})`, chunk);
    for (const row of rows) taken.add(String(row.id));
  }
  return taken;
}
