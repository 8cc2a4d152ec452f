// A picture file decoded to a bitmap on a worker thread, so that the page's thread never holds
// a frame for the whole file: it only copies the file over in parts, one part a task.
import type { DecoderReply, DecoderRequest } from "./pictureDecoderMessages";

/** Measured on a 97 MiB file: a part this size is copied in a few milliseconds. */
const partBytes = 8 * 2 ** 20;

export interface PictureDecoding {
  promise: Promise<ImageBitmap>;
  /** Stops the decoder and frees what it holds; the promise then never settles. */
  cancel(): void;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The caller keeps `bytes`: the decoder gets copies of its parts. */
export function decodeOffThread(bytes: Uint8Array, type: string): PictureDecoding {
  const worker = new Worker(new URL("./pictureDecoder.worker.ts", import.meta.url), { type: "module" });
  let cancelled = false;
  const send = (request: DecoderRequest, transfer: Transferable[] = []) => worker.postMessage(request, transfer);

  const promise = new Promise<ImageBitmap>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<DecoderReply>) => {
      worker.terminate();
      if (event.data.ok) resolve(event.data.bitmap);
      else reject(new Error(event.data.error));
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || "the picture decoder stopped"));
    };
    void (async () => {
      for (let start = 0; start < bytes.length; start += partBytes) {
        if (cancelled) return;
        const part = bytes.slice(start, start + partBytes).buffer;
        send({ kind: "part", bytes: part }, [part]);
        await nextTask();
      }
      if (!cancelled) send({ kind: "decode", type });
    })();
  });
  return {
    promise,
    cancel() {
      cancelled = true;
      worker.terminate();
    },
  };
}
