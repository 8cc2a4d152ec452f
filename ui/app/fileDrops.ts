// Files dropped on the window. The host intercepts the drop, grants the paths as
// a dialog would, and announces them to the page with this event.
import { useEffect } from "preact/hooks";

export const fileDropEvent = "kest-file-drop";

export interface FileDropDetail {
  paths: string[];
}

/** Opens the first dropped file, as the open command would open a chosen one. */
export function useFileDrops(open: (path: string) => void): void {
  useEffect(() => {
    const onDrop = (event: Event) => {
      const [first] = (event as CustomEvent<FileDropDetail>).detail?.paths ?? [];
      if (typeof first === "string") open(first);
    };
    window.addEventListener(fileDropEvent, onDrop);
    return () => window.removeEventListener(fileDropEvent, onDrop);
  }, [open]);
}
