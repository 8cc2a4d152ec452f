// Reading positions in a real SQLite file: one row per file, the latest wins, damaged rows are ignored.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { createSqliteTestClient } from "../../store/testing/sqliteAdapter";
import { createReadingPositions } from "./readingPositions";

const folder = mkdtempSync(join(tmpdir(), "kest-positions-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

describe("reading positions", () => {
  it("keeps the latest position of each file, beside the marks' table", async () => {
    const client = createSqliteTestClient(folder);
    const positions = createReadingPositions(client);
    expect(await positions.load("/p/a.pdf")).toBeNull();
    await positions.save("/p/a.pdf", { page: 3, zoom: 1.5 });
    await positions.save("/p/b.pdf", { page: 9, zoom: 0.75 });
    await positions.save("/p/a.pdf", { page: 4, zoom: 2 });
    expect(await positions.load("/p/a.pdf")).toEqual({ page: 4, zoom: 2 });
    expect(await positions.load("/p/b.pdf")).toEqual({ page: 9, zoom: 0.75 });
    // A path differing only in case is another file.
    expect(await positions.load("/p/A.pdf")).toBeNull();
  });

  it.each([
    ["a page of 0", 0, 1.5],
    ["a fractional page", 2.5, 1.5],
    ["a zoom of 0", 2, 0],
    ["a negative zoom", 2, -1],
  ])("reads a stored row with %s as no position", async (_, page, zoom) => {
    const client = createSqliteTestClient(folder);
    const positions = createReadingPositions(client);
    await positions.save("/p/damaged.pdf", { page: 1, zoom: 1 });
    const db = client.database(await client.load("sqlite:kest.db"));
    db.prepare("UPDATE reading_positions SET page = ?, zoom = ? WHERE filePath = ?").run(page, zoom, "/p/damaged.pdf");
    expect(await positions.load("/p/damaged.pdf")).toBeNull();
  });
});
