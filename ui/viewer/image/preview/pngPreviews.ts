// Previews asked of the host as soon as a PNG is chosen, while the page still reads its bytes:
// the host reads the file itself, so both run at once, and the viewer takes the answer when it
// mounts. Only the latest opening's request is kept.
import { previewPngInHost, type PngPreview } from "../../../host";

/** Device pixels of the screen the window is on: a preview never needs more. */
export function screenDevicePixels(): { width: number; height: number } {
  const scale = window.devicePixelRatio || 1;
  return { width: Math.round(window.screen.width * scale), height: Math.round(window.screen.height * scale) };
}

/** Pictures over this many screens' worth of pixels get a preview first. */
const screensBeforePreview = 4;

/** The most pixels a picture may have and still go to the web view without a preview. */
export function previewThreshold(screen: { width: number; height: number }): number {
  return screensBeforePreview * screen.width * screen.height;
}

let started: { path: string; preview: Promise<PngPreview | null> } | null = null;

function request(path: string): Promise<PngPreview | null> {
  const screen = screenDevicePixels();
  return previewPngInHost(path, screen.width, screen.height, previewThreshold(screen));
}

/** Starts the preview of the file at `path` when its name says PNG. */
export function startPngPreview(path: string): void {
  if (!/\.png$/i.test(path)) return;
  const preview = request(path);
  preview.catch(() => {}); // whoever takes it hears the failure
  started = { path, preview };
}

/** The preview started for `path`, or a new request when none was. */
export function takePngPreview(path: string): Promise<PngPreview | null> {
  const early = started?.path === path ? started.preview : null;
  started = null;
  return early ?? request(path);
}
