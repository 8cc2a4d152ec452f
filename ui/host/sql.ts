// SQL over the host's SQLite. Values bind in order to $1, $2, …: strings as
// TEXT, null as NULL, numbers as 64-bit floats. Selected rows are objects keyed
// by column name; NULL reads back as null, INTEGER and REAL as numbers.
import { invoke } from "./bridge";

export type SqlValue = string | number | null;
export type SqlRow = Record<string, SqlValue>;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export const sql = {
  /** Opens "sqlite:NAME" in the app's configuration folder; resolves to the handle. */
  load(url: string): Promise<string> {
    return invoke("sql", "load", { url });
  },
  execute(handle: string, query: string, values: SqlValue[] = []): Promise<ExecuteResult> {
    return invoke("sql", "execute", { db: handle, query, values });
  },
  /**
   * Runs the one statement `query` once per list of values in `rows`, all in one
   * transaction in the host: every row is stored, or none. The rows cross as one
   * JSON text, far faster than thousands of lists as a message.
   */
  executeMany(handle: string, query: string, rows: SqlValue[][]): Promise<{ rowsAffected: number }> {
    return invoke("sql", "executeMany", { db: handle, query, rows: JSON.stringify(rows) });
  },
  select<T = SqlRow>(handle: string, query: string, values: SqlValue[] = []): Promise<T[]> {
    return invoke("sql", "select", { db: handle, query, values });
  },
  close(handle: string): Promise<void> {
    return invoke("sql", "close", { db: handle });
  },
};
