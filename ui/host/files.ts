// Whole-file reads and writes by path, only for paths the user picked; the
// bytes cross by the descriptor channel.
import { invoke } from "./bridge";
import { bulkStore, transferKey } from "./bulk";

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
