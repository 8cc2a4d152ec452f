// Where the reader left each file: its page and zoom, kept in the marks'
// database in a table of its own, made when first needed.
import { sql } from "../../host";
import type { SqlClient } from "../../store/sqlClient";
import { databaseUrl } from "../../store/schema";

export interface ReadingPosition {
  page: number;
  zoom: number;
}

export interface ReadingPositions {
  load(filePath: string): Promise<ReadingPosition | null>;
  save(filePath: string, position: ReadingPosition): Promise<void>;
}

const createTable = `CREATE TABLE IF NOT EXISTS reading_positions (
  filePath TEXT PRIMARY KEY,
  page INTEGER NOT NULL,
  zoom REAL NOT NULL,
  updatedAt TEXT NOT NULL
)`;
const selectStatement = "SELECT page, zoom FROM reading_positions WHERE filePath = $1";
const saveStatement = `INSERT OR REPLACE INTO reading_positions (filePath, page, zoom, updatedAt)
  VALUES ($1, $2, $3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))`;

/** A stored row is trusted only as far as it makes a position: a whole page from 1, a positive zoom. */
function positionOf(row: Record<string, unknown> | undefined): ReadingPosition | null {
  const page = row?.page;
  const zoom = row?.zoom;
  if (typeof page !== "number" || !Number.isInteger(page) || page < 1) return null;
  if (typeof zoom !== "number" || !Number.isFinite(zoom) || zoom <= 0) return null;
  return { page, zoom };
}

export function createReadingPositions(client: SqlClient): ReadingPositions {
  let opening: Promise<string> | undefined;
  const database = () =>
    (opening ??= (async () => {
      const db = await client.load(databaseUrl);
      await client.execute(db, createTable);
      return db;
    })().catch((error: unknown) => {
      opening = undefined; // the next call tries again
      throw error;
    }));

  return {
    async load(filePath) {
      const db = await database();
      const [row] = await client.select(db, selectStatement, [filePath]);
      return positionOf(row);
    },
    async save(filePath, { page, zoom }) {
      const db = await database();
      await client.execute(db, saveStatement, [filePath, page, zoom]);
    },
  };
}

export const readingPositions = createReadingPositions(sql);
