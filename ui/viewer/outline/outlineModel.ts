// The document's outline as one flat list in reading order, with what is shown while branches are collapsed and which entry is current.
import { comparePositions, type DocumentPosition } from "../navigation/documentPosition";
import type { Destination } from "../navigation/destination";

/** One node of the engine's outline tree, as far as the panel reads it. */
export interface OutlineNode {
  title: string;
  dest: Destination | null;
  url: string | null;
  items: OutlineNode[];
}

export interface OutlineEntry {
  title: string;
  /** 0 for the first level. */
  depth: number;
  /** Index of the parent entry, -1 on the first level. */
  parent: number;
  /** Index just past this entry's last descendant: its subtree is [index + 1, end). */
  end: number;
  /** 1-based place among its siblings, and how many they are: the tree tells assistive tools, since only rows in view exist. */
  posInSet: number;
  setSize: number;
  destination: Destination | null;
  /** A web or mail address the entry opens instead of a place in the document. */
  url: string | null;
}

/** Titles may carry line breaks and runs of spaces from the writer; the panel shows one line. */
const oneLine = (title: string) => title.replace(/\s+/g, " ").trim() || "Untitled";

/** Pre-order: every entry is followed by its descendants, so a subtree is a slice of the list. */
export function flattenOutline(nodes: readonly OutlineNode[]): OutlineEntry[] {
  const entries: OutlineEntry[] = [];
  // An explicit stack: a hostile file may nest thousands of levels deep.
  type Open = { node: OutlineNode; depth: number; parent: number; posInSet: number; setSize: number };
  const stack: Array<Open | { close: number }> = [];
  const pushChildren = (children: readonly OutlineNode[], depth: number, parent: number) => {
    for (let i = children.length - 1; i >= 0; i--) stack.push({ node: children[i]!, depth, parent, posInSet: i + 1, setSize: children.length });
  };
  pushChildren(nodes, 0, -1);
  while (stack.length > 0) {
    const item = stack.pop()!;
    if ("close" in item) {
      entries[item.close]!.end = entries.length;
      continue;
    }
    const { node, depth, parent, posInSet, setSize } = item;
    const index = entries.length;
    const title = oneLine(String(node.title ?? ""));
    entries.push({ title, depth, parent, end: index + 1, posInSet, setSize, destination: node.dest ?? null, url: node.url ?? null });
    stack.push({ close: index });
    pushChildren(node.items ?? [], depth + 1, index);
  }
  return entries;
}

export const hasChildren = (entries: readonly OutlineEntry[], index: number) => entries[index]!.end > index + 1;

/** The indexes of the entries shown: the first level, and below it the children of every expanded entry whose own branch is shown. */
export function shownEntries(entries: readonly OutlineEntry[], expanded: ReadonlySet<number>): number[] {
  const shown: number[] = [];
  let index = 0;
  while (index < entries.length) {
    shown.push(index);
    index = expanded.has(index) ? index + 1 : entries[index]!.end;
  }
  return shown;
}

/**
 * The entry the reader is in: the one whose destination lies last at or before
 * `reading`; among entries at the same place the deeper one, which comes later.
 */
export function currentEntry(positions: readonly (DocumentPosition | null)[], reading: DocumentPosition): number | null {
  let best: number | null = null;
  positions.forEach((position, index) => {
    if (!position || comparePositions(position, reading) > 0) return;
    if (best === null || comparePositions(position, positions[best]!) >= 0) best = index;
  });
  return best;
}

/** The entry to mark for `current`: itself when shown, else its nearest ancestor whose branch is collapsed. */
export function shownAncestor(entries: readonly OutlineEntry[], expanded: ReadonlySet<number>, current: number): number {
  let marked = current;
  for (let parent = entries[current]!.parent; parent !== -1; parent = entries[parent]!.parent) {
    if (!expanded.has(parent)) marked = parent;
  }
  return marked;
}
