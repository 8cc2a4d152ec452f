// Test-only SqlClient over a real SQLite file in Node, binding and reading values as the host's SQL service does.
import Database from "better-sqlite3";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import type { SqlClient, SqlRow, SqlValue } from "../sqlClient";

export interface SqliteTestClient extends SqlClient {
  close(handle: string): Promise<void>;
  /** Direct access for arranging and inspecting rows in tests. */
  database(handle: string): Database.Database;
}

// Values bind by position to $1, $2, …; better-sqlite3 names those parameters "1", "2", …
// Numbers go in as JavaScript numbers, which it binds as 64-bit floats.
function bindings(values: readonly SqlValue[]): Record<string, SqlValue> {
  const named: Record<string, SqlValue> = {};
  values.forEach((value, index) => {
    named[String(index + 1)] = value ?? null;
  });
  return named;
}

function asError(error: unknown): Error {
  return new Error(error instanceof Error ? error.message : String(error));
}

/** Databases named "sqlite:NAME" live as NAME inside `folder`, created on first load. */
export function createSqliteTestClient(folder: string): SqliteTestClient {
  const open = new Map<string, Database.Database>();

  function connection(handle: string): Database.Database {
    const db = open.get(handle);
    if (!db) throw new Error(`database ${handle} not loaded`);
    return db;
  }

  function run<T>(work: () => T): Promise<T> {
    // Answer on a later turn, as a call across the bridge would.
    return new Promise((resolve, reject) => {
      setTimeout(() => {
        try {
          resolve(work());
        } catch (error) {
          reject(asError(error));
        }
      }, 0);
    });
  }

  function prepare(handle: string, query: string, values: readonly SqlValue[]) {
    const statement = connection(handle).prepare(query);
    return { statement, args: values.length > 0 ? [bindings(values)] : [] };
  }

  return {
    load(url) {
      return run(() => {
        if (!url.startsWith("sqlite:")) throw new Error(`invalid connection url: ${url}`);
        if (!open.has(url)) {
          mkdirSync(folder, { recursive: true });
          const path = join(folder, url.slice("sqlite:".length));
          const isNew = !existsSync(path);
          const db = new Database(path);
          if (isNew) db.pragma("journal_mode = WAL");
          db.pragma("foreign_keys = ON");
          open.set(url, db);
        }
        return url;
      });
    },
    execute(handle, query, values = []) {
      return run(() => {
        const { statement, args } = prepare(handle, query, values);
        const result = statement.run(...args);
        return { rowsAffected: result.changes, lastInsertId: Number(result.lastInsertRowid) };
      });
    },
    select(handle, query, values = []) {
      return run(() => {
        const { statement, args } = prepare(handle, query, values);
        return statement.all(...args) as SqlRow[];
      });
    },
    close(handle) {
      return run(() => {
        connection(handle).close();
        open.delete(handle);
      });
    },
    database: connection,
  };
}
