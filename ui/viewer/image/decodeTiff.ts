// Hands a TIFF file to a worker of its own and gets back a PNG of its first page, or the reason there is none.
import TiffDecodeWorker from "./tiffDecode.worker.ts?worker";
import type { TiffDecodeReply } from "./tiffDecode.worker";

/** Long enough for a 100-megapixel scan; a file that keeps the decoder busier is taken for damaged. */
const decodeDeadlineMs = 60_000;

export interface TiffDecoding {
  promise: Promise<Blob>;
  /** Stops the work; the promise then never settles. */
  cancel(): void;
}

/** The caller keeps `bytes`: the worker gets a copy. */
export function decodeTiff(bytes: Uint8Array): TiffDecoding {
  const worker = new TiffDecodeWorker();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = () => {
    clearTimeout(timer);
    worker.terminate();
  };
  const promise = new Promise<Blob>((resolve, reject) => {
    timer = setTimeout(() => {
      stop();
      reject(new Error("decoding took too long; the file may be damaged"));
    }, decodeDeadlineMs);
    worker.onmessage = (event: MessageEvent<TiffDecodeReply>) => {
      stop();
      if ("png" in event.data) resolve(event.data.png);
      else reject(new Error(event.data.error, { cause: event.data.detail }));
    };
    worker.onerror = (event) => {
      stop();
      reject(new Error(event.message || "the decoder stopped"));
    };
    const copy = bytes.slice();
    worker.postMessage(copy.buffer, [copy.buffer]);
  });
  return { promise, cancel: stop };
}
