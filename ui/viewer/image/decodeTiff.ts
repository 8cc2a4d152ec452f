// Hands a TIFF file to the host, which decodes it with libtiff, and gets back a PNG of its first page, or the reason there is none.
import { decodeTiffInHost } from "../../host";

/** Long enough for a 100-megapixel scan; a file that keeps the decoder busier is taken for damaged. */
const decodeDeadlineMs = 60_000;

export interface TiffDecoding {
  promise: Promise<Blob>;
  /** Stops waiting for the host; the promise then never settles. */
  cancel(): void;
}

/** The caller keeps `bytes`: the host gets a copy. */
export function decodeTiff(bytes: Uint8Array): TiffDecoding {
  let cancelled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const promise = new Promise<Blob>((resolve, reject) => {
    timer = setTimeout(() => {
      cancelled = true;
      reject(new Error("decoding took too long; the file may be damaged"));
    }, decodeDeadlineMs);
    decodeTiffInHost(bytes).then(
      (png) => {
        clearTimeout(timer);
        if (!cancelled) resolve(new Blob([png], { type: "image/png" }));
      },
      (error: unknown) => {
        clearTimeout(timer);
        if (!cancelled) reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
  return {
    promise,
    cancel() {
      cancelled = true;
      clearTimeout(timer);
    },
  };
}
