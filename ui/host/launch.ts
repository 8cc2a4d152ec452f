// Files the system handed to Kest: its command line, a file manager, a second launch.
import { invoke } from "./bridge";

/** The event the host dispatches on the window when files are waiting. */
export const filesHandedOverEvent = "kest-files-handed-over";

/** The waiting files, oldest first, each granted as a dialog's answer; the host forgets them. */
export function takeHandedOverFiles(): Promise<string[]> {
  return invoke<string[]>("launch", "takeFiles");
}
