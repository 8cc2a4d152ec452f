// The window-wide keyboard commands: one key-down handler, a table of rows, the first match acting.
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { DocumentType } from "./document";
import { mutedPalette, type ToolMode } from "./tools";

/** What the commands read and change: the controller's current state, its setters and its operations. */
export interface KeyCommandTargets {
  /** Type of the open document: none when nothing is open, null for a document of neither type. */
  documentType: DocumentType | null | undefined;
  aboutOpen: boolean;
  openFile: () => void;
  cycleTheme: () => void;
  undo: () => void;
  redo: () => void;
  setTool: (tool: ToolMode) => void;
  setColor: (color: string) => void;
  setActiveId: (id: null) => void;
  setAboutOpen: (open: boolean) => void;
}

interface KeyCommand {
  matches: (event: KeyboardEvent, targets: KeyCommandTargets) => boolean;
  run: (event: KeyboardEvent, targets: KeyCommandTargets) => void;
}

const isCommand = (event: KeyboardEvent) => event.metaKey || event.ctrlKey;

/** Keys typed into a text field belong to the field, apart from the command rows. */
function isTyping(event: KeyboardEvent): boolean {
  const tag = (event.target as Element | null)?.tagName;
  return tag === "INPUT" || tag === "TEXTAREA";
}

function shortcut(key: string, run: (targets: KeyCommandTargets) => void): KeyCommand {
  return {
    matches: (event) => isCommand(event) && event.key === key,
    run: (event, targets) => {
      event.preventDefault();
      run(targets);
    },
  };
}

function undoShortcut(shift: boolean, run: (targets: KeyCommandTargets) => void): KeyCommand {
  return {
    matches: (event) => isCommand(event) && (event.key === "z" || event.key === "Z") && event.shiftKey === shift,
    run: (event, targets) => {
      event.preventDefault();
      run(targets);
    },
  };
}

/** Single keys ignore modifiers and leave the default action alone, so the host still sees ⌘D or ⌘1. */
function toolKey(key: string, tool: ToolMode, allowed = (_: KeyCommandTargets) => true): KeyCommand {
  return {
    matches: (event, targets) => !isTyping(event) && event.key === key && allowed(targets),
    run: (_, targets) => targets.setTool(tool),
  };
}

/** Digits compare as text, so only the keys "1" to "6" of the main row or the keypad match. */
const isPaletteDigit = (key: string) => key.length === 1 && key >= "1" && key <= "6";

const keyCommands: readonly KeyCommand[] = [
  shortcut("o", (targets) => targets.openFile()),
  shortcut("t", (targets) => targets.cycleTheme()),
  undoShortcut(false, (targets) => targets.undo()),
  undoShortcut(true, (targets) => targets.redo()),
  toolKey("h", "highlight", (targets) => targets.documentType !== "image"),
  toolKey("d", "draw"),
  toolKey("r", "region"),
  toolKey("e", "erase"),
  {
    matches: (event) => !isTyping(event) && isPaletteDigit(event.key),
    run: (event, targets) => targets.setColor(mutedPalette[Number(event.key) - 1]!.value),
  },
  {
    matches: (event) => !isTyping(event) && event.key === "Escape",
    run: (_, targets) => {
      targets.setActiveId(null);
      if (targets.aboutOpen) targets.setAboutOpen(false);
    },
  },
];

/** Acts on one key-down event; returns whether a command took it. */
export function handleKeyCommand(event: KeyboardEvent, targets: KeyCommandTargets): boolean {
  const command = keyCommands.find((row) => row.matches(event, targets));
  command?.run(event, targets);
  return command !== undefined;
}

/**
 * Installs the handler on the window for the life of the calling component. It
 * always acts on the latest `targets`, however often they change.
 */
export function useKeyCommands(targets: KeyCommandTargets): void {
  const current = useRef(targets);
  useLayoutEffect(() => {
    current.current = targets;
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => void handleKeyCommand(event, current.current);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
