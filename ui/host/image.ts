// Pictures the web view cannot decode itself, decoded by the host. The file goes
// to the host and a PNG of it comes back by descriptor, through `__kestBulk` as
// for file reads and writes.
//
// image.decodeTiff {input, output}: the host decodes the first page of the TIFF
// stored under the transfer key `input` (every colour model and compression
// libtiff reads, turned as its Orientation tag says), stores a PNG of it under
// `output` and answers {width, height, size}. It fails with a text meant for the
// user for a damaged, unsupported or oversized file.
import { invoke } from "./bridge";
import { bulkStore, transferKey } from "./bulk";

/** A PNG of the TIFF's first page; `tiff` itself is not changed. */
export async function decodeTiffInHost(tiff: Uint8Array): Promise<ArrayBuffer> {
  const store = bulkStore();
  const input = transferKey();
  const output = transferKey();
  store.set(input, tiff);
  try {
    await invoke("image", "decodeTiff", { input, output });
    const buffer = store.get(output);
    if (!(buffer instanceof ArrayBuffer)) throw new Error("no picture arrived");
    return buffer;
  } finally {
    store.delete(input);
    store.delete(output);
  }
}
