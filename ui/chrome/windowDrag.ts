// Moving the window by the toolbar: the bar's empty background starts a move at once, the title only once the pointer travels.
import { useRef } from "preact/hooks";
import { startDragging, toggleMaximize } from "../host";

/** Pointer travel, in pixels, that turns a press on the title into a window move rather than a click. */
const titleDragDistance = 4;

function reportMiss(what: string) {
  return (error: unknown) => console.debug(`[kest] ${what} did not happen:`, error);
}

function moveWindow(): void {
  startDragging().catch(reportMiss("window move"));
}

/**
 * For the bar's own mouse-down: a primary press on its background (the empty
 * spacer and the space between the tool groups included) moves the window, a
 * second press in a row toggles maximisation. Presses on controls are theirs.
 */
export function dragFromBar(event: MouseEvent): void {
  if (event.button !== 0) return;
  const target = event.target as Element;
  const background = target === event.currentTarget || target.matches(".toolbar-spacer, .toolbar-tools, .toolbar-tools-row");
  if (!background) return;
  if (event.detail >= 2) {
    toggleMaximize().catch(reportMiss("maximise"));
  } else {
    moveWindow();
  }
}

/**
 * The title both opens About on a click and moves the window on a drag. A move
 * starts only after the pointer has travelled a few pixels with the button held,
 * and a click that ends such a move does not count as a click.
 */
export function useTitleDrag(onClick: () => void) {
  const dragged = useRef(false);
  const latestOnClick = useRef(onClick);
  latestOnClick.current = onClick;

  return {
    onMouseDown(event: MouseEvent) {
      dragged.current = false;
      if (event.button !== 0) return;
      const { clientX, clientY } = event;
      const stop = () => {
        window.removeEventListener("mousemove", onMove);
        window.removeEventListener("mouseup", stop);
      };
      const onMove = (move: MouseEvent) => {
        if ((move.buttons & 1) === 0) return stop();
        if (Math.hypot(move.clientX - clientX, move.clientY - clientY) < titleDragDistance) return;
        stop();
        dragged.current = true;
        moveWindow();
      };
      window.addEventListener("mousemove", onMove);
      window.addEventListener("mouseup", stop);
    },
    onClick() {
      if (!dragged.current) latestOnClick.current();
      dragged.current = false;
    },
  };
}
