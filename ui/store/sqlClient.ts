// What the store needs of an SQL service: the host's, or a stand-in over a local SQLite in tests.
import type { SqlRow, SqlValue } from "../host";

export type { SqlRow, SqlValue };

export interface SqlClient {
  /** Opens a database by connection string; resolves to the handle for later calls. */
  load(url: string): Promise<string>;
  /** Runs one statement with `values` bound to $1, $2, … */
  execute(handle: string, query: string, values?: SqlValue[]): Promise<unknown>;
  select(handle: string, query: string, values?: SqlValue[]): Promise<SqlRow[]>;
}
