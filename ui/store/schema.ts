// The statements that create and repair the annotations table.

export const databaseUrl = "sqlite:kest.db";

// The opacity column is added by ensureColumn, never here, so that databases
// made before it existed and new ones end up with the same column order.
export const createTable = `CREATE TABLE IF NOT EXISTS annotations (
  id TEXT PRIMARY KEY,
  filePath TEXT NOT NULL,
  page INTEGER NOT NULL,
  type TEXT NOT NULL DEFAULT 'highlight',
  color TEXT NOT NULL DEFAULT '#E8A547',
  note TEXT NOT NULL DEFAULT '',
  rects TEXT,
  selectedText TEXT,
  region TEXT,
  stroke TEXT,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL
)`;

export const createFileIndex = "CREATE INDEX IF NOT EXISTS idx_annotations_file ON annotations(filePath)";

// Earlier data stored both drawings and highlights under the kind "paint".
// Renaming them to "highlight" first lets the next two statements sort them:
// no geometry at all means nothing can be shown, a stroke means a drawing.
export const legacyRepairs = [
  "UPDATE annotations SET type = 'highlight' WHERE type = 'paint'",
  "DELETE FROM annotations WHERE type = 'highlight' AND (stroke IS NULL OR stroke = '') AND (rects IS NULL OR rects = '')",
  "UPDATE annotations SET type = 'draw' WHERE type = 'highlight' AND stroke IS NOT NULL AND stroke != ''",
];

export const storedColumns = [
  "id",
  "filePath",
  "page",
  "type",
  "color",
  "note",
  "rects",
  "selectedText",
  "region",
  "stroke",
  "opacity",
  "createdAt",
  "updatedAt",
] as const;

const columnList = storedColumns.join(", ");
const placeholders = storedColumns.map((_, index) => `$${index + 1}`).join(", ");

export const saveStatement = `INSERT OR REPLACE INTO annotations (${columnList}) VALUES (${placeholders})`;
export const listStatement = `SELECT ${columnList} FROM annotations WHERE filePath = $1 ORDER BY page, createdAt`;
export const deleteStatement = "DELETE FROM annotations WHERE id = $1";
export const readStatement = `SELECT ${columnList} FROM annotations WHERE id = $1`;
