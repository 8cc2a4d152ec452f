// The shown image's object URL: the file's own bytes, or for TIFF a PNG decoded in a worker; one URL at a time, the old one revoked.
import { useEffect, useMemo, useState } from "preact/hooks";
import { decodeTiff } from "./decodeTiff";
import { makeImageUrl } from "./imageUrl";
import { isTiff } from "./tiffStructure";

export interface ImageSource {
  /** Null while a TIFF is being decoded or when it cannot be. */
  url: string | null;
  /** Why the bytes cannot be shown, when that is known before the web view tries them. */
  failure: string | null;
}

interface Decoded {
  bytes: Uint8Array;
  url?: string;
  failure?: string;
}

/**
 * TIFF is recognised by its bytes, not its name, so a TIFF under another
 * extension still shows; every other format goes to the web view as it is.
 * Handing a large file to the web view costs the page a copy of it: until
 * `wanted`, it keeps the bytes to itself and the URL is null.
 */
export function useImageSource(bytes: Uint8Array, fileName: string, wanted = true): ImageSource {
  const tiff = useMemo(() => isTiff(bytes), [bytes]);
  const direct = useMemo(
    () => (tiff || !wanted ? null : makeImageUrl(bytes, fileName)),
    [tiff, wanted, bytes, fileName],
  );
  useEffect(() => (direct ? () => URL.revokeObjectURL(direct) : undefined), [direct]);

  const [decoded, setDecoded] = useState<Decoded | null>(null);
  useEffect(() => {
    if (!tiff) return;
    let cancelled = false;
    let url: string | undefined;
    const decoding = decodeTiff(bytes);
    decoding.promise.then(
      (png) => {
        if (cancelled) return;
        url = URL.createObjectURL(png);
        setDecoded({ bytes, url });
      },
      (error: Error) => {
        if (cancelled) return;
        console.debug("[kest] TIFF not shown:", error.message, error.cause ?? "");
        setDecoded({ bytes, failure: error.message });
      },
    );
    return () => {
      cancelled = true;
      decoding.cancel();
      if (url) URL.revokeObjectURL(url);
    };
  }, [tiff, bytes]);

  if (!tiff) return { url: direct, failure: null };
  const current = decoded?.bytes === bytes ? decoded : null;
  return { url: current?.url ?? null, failure: current?.failure ?? null };
}
