// A screen-sized copy of a large PNG, decoded by the host from the file while the web view has not
// yet decoded the full picture: what the viewer paints first.
import { useEffect, useMemo, useState } from "preact/hooks";
import type { PngPreview } from "../../../host";
import { readPngHeader } from "./pngHeader";
import { previewThreshold, screenDevicePixels, takePngPreview } from "./pngPreviews";

export type PreviewState =
  /** A picture the web view decodes quickly enough by itself, or not a PNG. */
  | { status: "none" }
  | { status: "pending" }
  | { status: "ready"; preview: PngPreview }
  /** The full picture is shown as it would be without a preview. */
  | { status: "failed" };

/** `path` is the file `bytes` were read from; the host reads it again, row by row, off the page's thread. */
export function usePngPreview(bytes: Uint8Array, path: string): PreviewState {
  const wanted = useMemo(() => {
    const header = readPngHeader(bytes);
    return header !== null && !header.interlaced && header.width * header.height > previewThreshold(screenDevicePixels());
  }, [bytes]);
  const [state, setState] = useState<{ bytes: Uint8Array; state: PreviewState } | null>(null);

  useEffect(() => {
    if (!wanted) return;
    let cancelled = false;
    takePngPreview(path).then(
      (preview) => !cancelled && setState({ bytes, state: preview ? { status: "ready", preview } : { status: "none" } }),
      (error: Error) => {
        if (cancelled) return;
        console.debug("[kest] picture shown without a preview:", error.message);
        setState({ bytes, state: { status: "failed" } });
      },
    );
    return () => {
      cancelled = true;
    };
  }, [wanted, bytes, path]);

  if (!wanted) return { status: "none" };
  return state?.bytes === bytes ? state.state : { status: "pending" };
}
