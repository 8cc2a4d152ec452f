// While Ctrl is held, the pages' links take the pointer (a hand cursor, the click), over whatever tool is active.
import { useEffect, type RefObject } from "preact/compat";

export function useLinkArming(area: RefObject<HTMLElement>): void {
  useEffect(() => {
    const set = (armed: boolean) => area.current?.classList.toggle("links-armed", armed);
    const onKey = (event: KeyboardEvent) => set(event.ctrlKey && !event.altKey && !event.metaKey);
    // The key may have been pressed or released while another window had the focus.
    const onPointer = (event: PointerEvent) => set(event.ctrlKey);
    const disarm = () => set(false);
    window.addEventListener("keydown", onKey);
    window.addEventListener("keyup", onKey);
    window.addEventListener("pointermove", onPointer, { passive: true });
    window.addEventListener("blur", disarm);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("keyup", onKey);
      window.removeEventListener("pointermove", onPointer);
      window.removeEventListener("blur", disarm);
    };
  }, [area]);
}
