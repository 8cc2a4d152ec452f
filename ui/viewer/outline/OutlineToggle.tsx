// The controls bar's outline button: opens and closes the panel, disabled for a document without an outline.
import { classNames } from "../../chrome/classNames";

export interface OutlineToggleProps {
  available: boolean;
  open: boolean;
  onToggle: () => void;
}

export function OutlineToggle({ available, open, onToggle }: OutlineToggleProps) {
  return (
    <button
      type="button"
      class={classNames("outline-button", open && "active")}
      aria-label="Outline"
      aria-pressed={open}
      title={available ? "Outline (Ctrl+Shift+O)" : "This document has no outline"}
      disabled={!available}
      onClick={onToggle}
    >
      ☰
    </button>
  );
}
