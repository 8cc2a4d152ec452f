// The document's reading keys: paging by a screen, first and last page, back and forward, and the outline's toggle.
import { useEffect, useRef } from "preact/hooks";

export type NavigationCommand = "screenDown" | "screenUp" | "firstPage" | "lastPage" | "back" | "forward" | "toggleOutline";

/** Keys typed into a field belong to the field. */
function isTextField(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.tagName !== "string") return false;
  return element.tagName === "INPUT" || element.tagName === "TEXTAREA" || element.tagName === "SELECT" || element.isContentEditable;
}

/**
 * A document just opened takes the keys, so that Space pages it instead of pressing again the
 * button that opened it; a field being typed into keeps them.
 */
export function focusDocument(area: HTMLElement | null): void {
  if (area && !isTextField(document.activeElement)) area.focus({ preventScroll: true });
}

/** Space presses a focused button or follows a focused link; it pages only from elsewhere. */
function isActivatable(target: EventTarget | null): boolean {
  const tag = (target as HTMLElement | null)?.tagName;
  return tag === "BUTTON" || tag === "A";
}

/** The command a key-down event asks for, or null when it is not one of them (or belongs to a field). */
export function navigationCommandFor(event: KeyboardEvent): NavigationCommand | null {
  const command = event.ctrlKey || event.metaKey;
  // A command key: it acts from anywhere, like the window's other command keys.
  if (command && event.shiftKey && !event.altKey && (event.key === "O" || event.key === "o")) return "toggleOutline";
  if (isTextField(event.target) || command) return null;
  if (event.altKey) {
    if (event.shiftKey) return null;
    if (event.key === "ArrowLeft") return "back";
    if (event.key === "ArrowRight") return "forward";
    return null;
  }
  switch (event.key) {
    case "PageDown":
      return event.shiftKey ? null : "screenDown";
    case "PageUp":
      return event.shiftKey ? null : "screenUp";
    case " ":
      if (isActivatable(event.target)) return null;
      return event.shiftKey ? "screenUp" : "screenDown";
    case "Home":
      return event.shiftKey ? null : "firstPage";
    case "End":
      return event.shiftKey ? null : "lastPage";
    default:
      return null;
  }
}

/** Installs the keys on the window for the life of the calling view; `run` is always the latest one given. */
export function useNavigationKeys(run: (command: NavigationCommand) => void): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const command = navigationCommandFor(event);
      if (!command) return;
      // The scrolling area would page a second time, and Alt+Left must not reach the web view's own history.
      event.preventDefault();
      latest.current(command);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
