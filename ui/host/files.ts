// Whole-file reads and writes by path, only for paths the user picked.
// The bytes never travel as JSON: the host hands an open file descriptor to the
// web process, which reads into (or writes from) a buffer kept in `__kestBulk`
// under a one-time transfer key.
import { invoke } from "./bridge";

type BulkStore = Map<string, ArrayBuffer | Uint8Array>;

declare global {
  // eslint-disable-next-line no-var
  var __kestBulk: BulkStore | undefined;
}

function bulkStore(): BulkStore {
  globalThis.__kestBulk ??= new Map();
  return globalThis.__kestBulk;
}

function transferKey(): string {
  return crypto.randomUUID();
}

export async function readFile(path: string): Promise<Uint8Array> {
  const transfer = transferKey();
  const store = bulkStore();
  try {
    await invoke("fs", "read", { path, transfer });
    const buffer = store.get(transfer);
    if (!(buffer instanceof ArrayBuffer)) throw new Error(`no bytes arrived for ${path}`);
    return new Uint8Array(buffer);
  } finally {
    store.delete(transfer);
  }
}

export async function writeFile(path: string, data: Uint8Array): Promise<void> {
  const transfer = transferKey();
  const store = bulkStore();
  store.set(transfer, data);
  try {
    await invoke("fs", "write", { path, transfer });
  } finally {
    store.delete(transfer);
  }
}
