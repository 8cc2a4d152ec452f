// A screen-sized copy of a large PNG, decoded by the host from the file while the web view has not
// yet decoded the full picture: what the viewer paints first.
import { useEffect, useMemo, useState } from "preact/hooks";
import { previewPngInHost, type PngPreview } from "../../../host";
import { readPngHeader } from "./pngHeader";

export type PreviewState =
  /** A picture the web view decodes quickly enough by itself, or not a PNG. */
  | { status: "none" }
  | { status: "pending" }
  | { status: "ready"; preview: PngPreview }
  /** The full picture is shown as it would be without a preview. */
  | { status: "failed" };

/** Device pixels of the screen the window is on: a preview never needs more. */
export function screenDevicePixels(): { width: number; height: number } {
  const scale = window.devicePixelRatio || 1;
  return { width: Math.round(window.screen.width * scale), height: Math.round(window.screen.height * scale) };
}

/** Pictures over this many screens' worth of pixels get a preview first. */
const screensBeforePreview = 4;

/** Whether a picture of this size is worth a preview on a screen of this size. */
export function wantsPreview(width: number, height: number, screen: { width: number; height: number }): boolean {
  return width * height > screensBeforePreview * screen.width * screen.height;
}

/** `path` is the file `bytes` were read from; the host reads it again, row by row, off the page's thread. */
export function usePngPreview(bytes: Uint8Array, path: string): PreviewState {
  const wanted = useMemo(() => {
    const header = readPngHeader(bytes);
    return header !== null && !header.interlaced && wantsPreview(header.width, header.height, screenDevicePixels());
  }, [bytes]);
  const [state, setState] = useState<{ bytes: Uint8Array; state: PreviewState } | null>(null);

  useEffect(() => {
    if (!wanted) return;
    let cancelled = false;
    const screen = screenDevicePixels();
    previewPngInHost(path, screen.width, screen.height).then(
      (preview) => !cancelled && setState({ bytes, state: { status: "ready", preview } }),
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
