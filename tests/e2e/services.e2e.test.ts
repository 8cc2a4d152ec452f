// The three host services through the real page: dialogs answered by script,
// whole files by descriptor with exact bytes, SQL in the private config folder.
import { createHash, randomBytes } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Kest } from "./support/kest";

const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

// Reads a file the way ui/host/files.ts does and answers its size and digest.
const readInPage = `
  const [path, done] = arguments;
  const transfer = crypto.randomUUID();
  window.webkit.messageHandlers.kest.postMessage({ service: 'fs', op: 'read', args: { path, transfer } })
    .then(async () => {
      const buffer = globalThis.__kestBulk.get(transfer);
      globalThis.__kestBulk.delete(transfer);
      const digest = await crypto.subtle.digest('SHA-256', buffer);
      done({ ok: true, size: buffer.byteLength,
             sha: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') });
    }, (e) => done({ ok: false, error: e.message }));`;

// Writes `size` bytes of a repeating pattern, as ui/host/files.ts would.
const writeInPage = `
  const [path, size, done] = arguments;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 7 + 3) & 0xff;
  const transfer = crypto.randomUUID();
  (globalThis.__kestBulk ??= new Map()).set(transfer, bytes);
  window.webkit.messageHandlers.kest.postMessage({ service: 'fs', op: 'write', args: { path, transfer } })
    .then(() => done({ ok: true }), (e) => done({ ok: false, error: e.message }))
    .finally(() => globalThis.__kestBulk.delete(transfer));`;

function pattern(size: number): Uint8Array {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 7 + 3) & 0xff;
  return bytes;
}

describe("host services", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("reads a picked 50 MiB file into the page byte for byte", async () => {
    const path = join(kest.profile.root, "big.bin");
    const bytes = randomBytes(50 * 1024 * 1024);
    writeFileSync(path, bytes);

    // Not picked yet: refused.
    expect(await kest.session.executeAsync(readInPage, path)).toEqual({
      ok: false,
      error: `forbidden path: ${path}`,
    });

    await kest.queueDialogAnswers(path);
    const picked = await kest.callHost("dialog", "open", {
      title: "Open",
      filters: [{ name: "Documents", extensions: ["pdf", "png"] }],
    });
    expect(picked).toEqual({ ok: true, value: path });
    const [request] = await kest.dialogRequests();
    expect(request).toMatchObject({
      kind: "open",
      filters: [{ name: "Documents", extensions: ["pdf", "png"] }],
    });

    expect(await kest.session.executeAsync(readInPage, path)).toEqual({
      ok: true,
      size: bytes.length,
      sha: sha256(bytes),
    });
  });

  it("writes exact bytes to a path picked in the save dialog, replacing the old file", async () => {
    const path = join(kest.profile.root, "out.pdf");
    writeFileSync(path, "old contents");
    await kest.queueDialogAnswers(path);
    const saved = await kest.callHost("dialog", "save", {
      defaultPath: "scan-annotated.pdf",
      filters: [{ name: "PDF", extensions: ["pdf"] }],
    });
    expect(saved).toEqual({ ok: true, value: path });
    expect((await kest.dialogRequests()).at(-1)).toMatchObject({
      kind: "save",
      proposedName: "scan-annotated.pdf",
    });

    const size = 3 * 1024 * 1024 + 17;
    expect(await kest.session.executeAsync(writeInPage, path, size)).toEqual({ ok: true });
    expect(sha256(readFileSync(path))).toBe(sha256(pattern(size)));
  });

  it("refuses paths no dialog returned, including the database folder", async () => {
    const cancelled = await kest.callHost("dialog", "open", { filters: [] });
    expect(cancelled).toEqual({ ok: true, value: null });
    for (const path of ["/etc/passwd", "relative.txt", join(kest.profile.root, "big.bin/../out.pdf/x")]) {
      const reply = await kest.session.executeAsync<{ ok: boolean; error: string }>(readInPage, path);
      expect(reply).toEqual({ ok: false, error: `forbidden path: ${path}` });
    }
    const db = join(kest.profile.config, "com.kest.app", "kest.db");
    await kest.queueDialogAnswers(db);
    await kest.callHost("dialog", "open", { filters: [] });
    const reply = await kest.session.executeAsync<{ ok: boolean; error: string }>(writeInPage, db, 4);
    expect(reply).toEqual({ ok: false, error: `forbidden path: ${db}` });
  });

  it("runs SQL with the binding and type rules in the private config folder", async () => {
    const load = await kest.callHost<string>("sql", "load", { url: "sqlite:kest.db" });
    expect(load).toEqual({ ok: true, value: "sqlite:kest.db" });
    const db = "sqlite:kest.db";
    const ddl = await kest.callHost("sql", "execute", {
      db,
      query: "CREATE TABLE IF NOT EXISTS t (id TEXT PRIMARY KEY, n INTEGER, r REAL, s TEXT)",
      values: [],
    });
    expect(ddl.ok).toBe(true);
    const insert = await kest.callHost("sql", "execute", {
      db,
      query: "INSERT INTO t VALUES ($1, $2, $3, $4)",
      values: ["a", 2, 0.5, null],
    });
    expect(insert).toEqual({ ok: true, value: { rowsAffected: 1, lastInsertId: 1 } });
    const rows = await kest.callHost("sql", "select", { db, query: "SELECT * FROM t", values: [] });
    expect(rows).toEqual({ ok: true, value: [{ id: "a", n: 2, r: 0.5, s: null }] });
    const bad = await kest.callHost("sql", "select", { db, query: "SELECT * FROM missing", values: [] });
    expect(bad).toEqual({ ok: false, error: "no such table: missing" });
    expect(await kest.callHost("sql", "load", { url: "mysql:kest.db" })).toEqual({
      ok: false,
      error: "invalid connection url: mysql:kest.db",
    });
    expect(existsSync(join(kest.profile.config, "com.kest.app", "kest.db"))).toBe(true);
  });
});
