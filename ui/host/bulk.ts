// The page's side of the descriptor channel: buffers kept in `__kestBulk` under
// one-time transfer keys, which the web-process extension fills from (or writes
// to) a file descriptor the host hands it. The bytes never travel as JSON.

type BulkStore = Map<string, ArrayBuffer | Uint8Array>;

declare global {
  // eslint-disable-next-line no-var
  var __kestBulk: BulkStore | undefined;
}

export function bulkStore(): BulkStore {
  globalThis.__kestBulk ??= new Map();
  return globalThis.__kestBulk;
}

export function transferKey(): string {
  return crypto.randomUUID();
}
