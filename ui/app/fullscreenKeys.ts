// F11 toggles fullscreen and Escape leaves it, as in every desktop reader;
// the window's own maximise stays apart. Escape keeps its other duties
// (the selection, the About box, a note being edited).
import { useEffect } from "preact/hooks";
import { leaveFullscreen, toggleFullscreen } from "../host";

export interface FullscreenWindow {
  toggle: () => Promise<void>;
  leave: () => Promise<void>;
}

const hostWindow: FullscreenWindow = { toggle: toggleFullscreen, leave: leaveFullscreen };

function report(error: unknown): void {
  console.error("[kest] fullscreen could not change", error);
}

export function handleFullscreenKey(event: KeyboardEvent, window: FullscreenWindow): boolean {
  if (event.key === "F11" && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    window.toggle().catch(report);
    return true;
  }
  if (event.key === "Escape") {
    window.leave().catch(report);
    return true;
  }
  return false;
}

export function useFullscreenKeys(target: FullscreenWindow = hostWindow): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => void handleFullscreenKey(event, target);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [target]);
}
