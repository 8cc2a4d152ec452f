// The full picture decoded off the page's thread, once it is wanted; one decoding at a time.
import { useEffect, useState } from "preact/hooks";
import { imageMimeType } from "../imageUrl";
import { decodeOffThread } from "./decodeOffThread";

export type OffThreadPicture =
  | { status: "idle" }
  | { status: "decoding" }
  | { status: "ready"; bitmap: ImageBitmap }
  /** The web view's own reading of the file is the way left to show it. */
  | { status: "failed" };

interface Decoded {
  bytes: Uint8Array;
  picture: OffThreadPicture;
}

export function useOffThreadPicture(bytes: Uint8Array, fileName: string, wanted: boolean): OffThreadPicture {
  const [decoded, setDecoded] = useState<Decoded | null>(null);
  useEffect(() => {
    if (!wanted) return;
    if (typeof Worker === "undefined" || typeof createImageBitmap === "undefined") {
      setDecoded({ bytes, picture: { status: "failed" } });
      return;
    }
    const decoding = decodeOffThread(bytes, imageMimeType(fileName));
    decoding.promise.then(
      (bitmap) => setDecoded({ bytes, picture: { status: "ready", bitmap } }),
      (error: Error) => {
        console.debug("[kest] full picture left to the web view:", error.message);
        setDecoded({ bytes, picture: { status: "failed" } });
      },
    );
    return () => decoding.cancel();
  }, [wanted, bytes, fileName]);

  if (!wanted) return { status: "idle" };
  return decoded?.bytes === bytes ? decoded.picture : { status: "decoding" };
}
