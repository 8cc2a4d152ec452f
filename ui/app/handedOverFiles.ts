// Opening what the system hands over. The host may have been given a file
// before this page loaded, so the page asks once at start and again whenever
// the host says more are waiting.
import { useEffect } from "preact/hooks";
import { filesHandedOverEvent, takeHandedOverFiles } from "../host";

/** Opens the newest handed-over file, as the open command opens a chosen one. */
export function useHandedOverFiles(open: (path: string) => void, take: () => Promise<string[]> = takeHandedOverFiles): void {
  useEffect(() => {
    let mounted = true;
    const collect = () => {
      take().then(
        (paths) => {
          // Of two launches in quick succession, the one the user made last wins.
          const newest = paths[paths.length - 1];
          if (mounted && typeof newest === "string") open(newest);
        },
        (error: unknown) => console.error("[kest] the files handed over could not be collected", error),
      );
    };
    window.addEventListener(filesHandedOverEvent, collect);
    collect();
    return () => {
      mounted = false;
      window.removeEventListener(filesHandedOverEvent, collect);
    };
  }, [open, take]);
}
