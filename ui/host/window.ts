// Window calls: the toolbar is the window's drag area.
import { invoke } from "./bridge";

export function startDragging(): Promise<void> {
  return invoke("window", "startDragging");
}

export function toggleMaximize(): Promise<void> {
  return invoke("window", "toggleMaximize");
}
