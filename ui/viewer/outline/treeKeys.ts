// The outline's keys, as in any tree view: arrows move and open or close branches, Home and End reach
// the ends, Page Up and Page Down move by a screen of rows, Enter goes to the entry.
import { hasChildren, type OutlineEntry } from "./outlineModel";

/** What a key asks of the tree: move to another entry, open or close a branch, or go to the entry. */
export type TreeKeyAction =
  | { kind: "focus"; index: number }
  | { kind: "expand"; index: number }
  | { kind: "collapse"; index: number }
  | { kind: "follow"; index: number };

export interface TreeKeyContext {
  entries: readonly OutlineEntry[];
  /** The entries shown, in order (see shownEntries). */
  shown: readonly number[];
  expanded: ReadonlySet<number>;
  /** The entry holding the keyboard focus; it is always a shown one. */
  active: number;
  /** Rows a screen of the list holds, for Page Up and Page Down. */
  rowsPerScreen: number;
}

/** The action `key` asks for, or null when the tree leaves the key to others (or it does nothing here). */
export function treeKeyAction(key: string, { entries, shown, expanded, active, rowsPerScreen }: TreeKeyContext): TreeKeyAction | null {
  const row = shown.indexOf(active);
  if (row < 0 || shown.length === 0) return null;
  const toRow = (target: number) => {
    const index = shown[Math.max(0, Math.min(shown.length - 1, target))]!;
    return { kind: "focus", index } as const;
  };
  const branch = hasChildren(entries, active);
  switch (key) {
    case "ArrowDown":
      return toRow(row + 1);
    case "ArrowUp":
      return toRow(row - 1);
    case "PageDown":
      return toRow(row + Math.max(1, rowsPerScreen - 1));
    case "PageUp":
      return toRow(row - Math.max(1, rowsPerScreen - 1));
    case "Home":
      return toRow(0);
    case "End":
      return toRow(shown.length - 1);
    case "ArrowRight":
      if (!branch) return null;
      // An open branch: Right steps into it, to its first child.
      return expanded.has(active) ? { kind: "focus", index: active + 1 } : { kind: "expand", index: active };
    case "ArrowLeft": {
      if (branch && expanded.has(active)) return { kind: "collapse", index: active };
      const parent = entries[active]!.parent;
      return parent === -1 ? null : { kind: "focus", index: parent };
    }
    case "Enter":
      return { kind: "follow", index: active };
    default:
      return null;
  }
}
