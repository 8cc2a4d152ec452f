// Window calls: the toolbar is the window's drag area.
import { invoke } from "./bridge";

export function startDragging(): Promise<void> {
  return invoke("window", "startDragging");
}

export function toggleMaximize(): Promise<void> {
  return invoke("window", "toggleMaximize");
}

export function toggleFullscreen(): Promise<void> {
  return invoke("window", "toggleFullscreen");
}

/** Does nothing when the window is not fullscreen. */
export function leaveFullscreen(): Promise<void> {
  return invoke("window", "leaveFullscreen");
}
