// What a benchmark page of the app's origin needs to open a file in the engine as Kest does:
// the file's bytes through the app's own channel, the engine's standard fonts from the bundle,
// and the engine settings Kest opens documents with.
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";
import { standardFontData } from "./standardFonts";

/** The engine's standard fonts from this bundle (Kest ships the same files among its assets). */
export class BundledDataFactory {
  async fetch({ filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    const data = standardFontData(filename);
    if (!data) throw new Error(`no bundled PDF data file ${filename}`);
    return data;
  }
}

/** The file's bytes through the same descriptor channel Kest reads a chosen file through. */
export async function readFile(path: string): Promise<Uint8Array> {
  const transfer = crypto.randomUUID();
  const host = (window as unknown as { webkit: { messageHandlers: { kest: { postMessage(m: object): Promise<string> } } } }).webkit;
  await host.messageHandlers.kest.postMessage({ service: "fs", op: "read", args: { path, transfer } });
  const bulk = (globalThis as unknown as { __kestBulk: Map<string, ArrayBuffer> }).__kestBulk;
  // The channel's buffer cannot be handed to the engine's worker: a copy goes, as in Kest.
  const bytes = new Uint8Array(bulk.get(transfer)!).slice();
  bulk.delete(transfer);
  return bytes;
}

/** Opens `data` with the settings Kest's viewer opens a document with. */
export function openAsKestDoes(data: Uint8Array) {
  return getDocument({
    data,
    enableXfa: false,
    useSystemFonts: false,
    useWorkerFetch: false,
    BinaryDataFactory: BundledDataFactory,
  });
}
