// A database holding `count` region marks of one file, written before the app starts.
import { randomUUID } from "node:crypto";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { createFileIndex, createTable, saveStatement } from "../../ui/store/schema";

export function seedMarks(configDir: string, file: string, count: number): void {
  mkdirSync(join(configDir, "com.kest.app"), { recursive: true });
  const db = new Database(join(configDir, "com.kest.app", "kest.db"));
  db.pragma("journal_mode = WAL");
  db.exec(createTable);
  db.exec(createFileIndex);
  db.exec("ALTER TABLE annotations ADD COLUMN opacity REAL");
  const insert = db.prepare(saveStatement.replace(/\$\d+/g, "?"));
  const now = Date.now();
  db.transaction(() => {
    for (let i = 0; i < count; i++) {
      const at = new Date(now - (count - i) * 1000).toISOString();
      const region = JSON.stringify({ x: 0.1 + (i % 50) / 100, y: 0.1 + (i % 40) / 100, width: 0.05, height: 0.03 });
      insert.run(randomUUID(), file, 1 + (i % 4), "region", "#7A9CB0", `note ${i}`, null, null, region, null, 0.5, at, at);
    }
  })();
  db.close();
}

