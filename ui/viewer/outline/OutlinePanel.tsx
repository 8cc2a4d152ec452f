// The outline panel: the document's outline as a tree, collapsed below the first level, the reader's section marked.
// Only the rows in view exist as elements, so an outline of thousands of entries opens and scrolls at once.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { classNames } from "../../chrome/classNames";
import { leastScrollDelta } from "../../notes/leastScroll";
import type { Destination } from "../navigation/destination";
import type { DocumentPosition } from "../navigation/documentPosition";
import { currentEntry, hasChildren, shownAncestor, shownEntries } from "./outlineModel";
import { treeKeyAction } from "./treeKeys";
import type { OutlineState } from "./useOutline";
import "./outline.css";

/** Every row is this tall (the style sheet agrees), which places row i at i × rowHeight. */
export const rowHeight = 30;
/** Rows made beyond each edge of the view, so a quick scroll shows no gap. */
const overscan = 10;

export interface OutlinePanelProps {
  outline: OutlineState;
  /** The pages' scrolling area, whose scrolling moves the marked section. */
  scrollArea: HTMLElement | null;
  /** Where the reader is, for marking the current section. */
  readingPosition: () => DocumentPosition | null;
  /** Goes to an entry's destination, placed on its page or not yet. */
  onFollow: (destination: Destination) => void;
  /** Closes the panel: asked once an entry was gone to while the panel lies over the pages. */
  onClose: () => void;
  /** Opened from the keyboard: the tree takes the focus, on the marked section. */
  takeFocus?: boolean;
}

export function OutlinePanel({ outline, ...rest }: OutlinePanelProps) {
  return (
    <nav class="outline-panel" aria-label="Outline">
      {outline.status === "ready" ? (
        <OutlineTree {...outline} {...rest} />
      ) : (
        <p class="outline-message">{outline.status === "none" ? "This document has no outline" : "Loading…"}</p>
      )}
    </nav>
  );
}

/** Whether the panel lies over the pages (a narrow window) rather than beside them: the style sheet decides. */
function overlaysPages(inside: HTMLElement): boolean {
  const panel = inside.closest<HTMLElement>(".outline-panel");
  return panel !== null && getComputedStyle(panel).position === "absolute";
}

type OutlineTreeProps = Extract<OutlineState, { status: "ready" }> & Omit<OutlinePanelProps, "outline">;

function OutlineTree({ entries, positions, scrollArea, readingPosition, onFollow, onClose, takeFocus }: OutlineTreeProps) {
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(() => new Set());
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600 });
  // The entry the keyboard is on; null until the reader moves in the tree, when the marked section stands in.
  const [active, setActive] = useState<number | null>(null);
  // A key moved the focus: the row takes it once it is laid out.
  const focusWanted = useRef(takeFocus);

  useEffect(() => {
    setExpanded(new Set());
    setActive(null);
  }, [entries]);

  const shown = useMemo(() => shownEntries(entries, expanded), [entries, expanded]);
  const reading = useRef(readingPosition);
  reading.current = readingPosition;
  const currentNow = () => {
    const here = reading.current();
    return here ? currentEntry(positions, here) : null;
  };
  // Known from the first render, so that a tree opened from the keyboard starts on the reader's section.
  const [current, setCurrent] = useState<number | null>(currentNow);

  // A pass over the entries per scroll event: cheap beside a frame even for thousands of them, and a
  // state change only when the section changes.
  useEffect(() => {
    const update = () => setCurrent(currentNow());
    update();
    scrollArea?.addEventListener("scroll", update, { passive: true });
    return () => scrollArea?.removeEventListener("scroll", update);
  }, [scrollArea, positions]);
  const marked = current === null ? null : shownAncestor(entries, expanded, current);
  const markedRow = useMemo(() => (marked === null ? -1 : shown.indexOf(marked)), [shown, marked]);
  // The one row the Tab key reaches: the keyboard's entry (or the branch hiding it), else the marked one.
  const tabStop = active !== null && active < entries.length ? shownAncestor(entries, expanded, active) : (marked ?? 0);

  useLayoutEffect(() => {
    const element = list.current!;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight });
    measure();
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    resize?.observe(element);
    element.addEventListener("scroll", measure, { passive: true });
    // A row clicked or tabbed to becomes the keyboard's entry.
    const onFocusIn = (event: FocusEvent) => {
      const row = (event.target as Element).closest?.<HTMLElement>(".outline-row");
      if (row?.dataset.index) setActive(Number(row.dataset.index));
    };
    element.addEventListener("focusin", onFocusIn);
    return () => {
      resize?.disconnect();
      element.removeEventListener("scroll", measure);
      element.removeEventListener("focusin", onFocusIn);
      // The panel closing under the keyboard gives the keys back to the pages.
      if (element.contains(document.activeElement)) scrollArea?.focus({ preventScroll: true });
    };
  }, []);

  /** Scrolls the list only as far as it must to show the row. */
  const revealRow = (row: number) => {
    const element = list.current;
    if (!element || row < 0) return;
    const delta = leastScrollDelta(
      { top: element.scrollTop, bottom: element.scrollTop + element.clientHeight },
      { top: row * rowHeight, bottom: (row + 1) * rowHeight },
    );
    if (delta !== 0) element.scrollTop += delta;
  };

  // The marked section follows the reader.
  useLayoutEffect(() => revealRow(markedRow), [markedRow]);

  // The keyboard's row is always made, even scrolled out of view, so that it keeps the focus.
  useLayoutEffect(() => {
    if (!focusWanted.current) return;
    focusWanted.current = false;
    revealRow(shown.indexOf(tabStop));
    list.current?.querySelector<HTMLElement>(`.outline-row[data-index="${tabStop}"]`)?.focus({ preventScroll: true });
  });

  const toggle = (index: number) =>
    setExpanded((previous) => {
      const next = new Set(previous);
      if (!next.delete(index)) next.add(index);
      return next;
    });

  const follow = (index: number, row: HTMLElement | null) => {
    const entry = entries[index]!;
    if (entry.url) row?.querySelector<HTMLAnchorElement>("a.outline-title")?.click();
    else if (entry.destination) {
      onFollow(entry.destination);
      // Lying over the pages, the panel hides the place just gone to: it closes, as a menu does
      // once a choice is made, and the keys go back to the pages.
      if (list.current && overlaysPages(list.current)) onClose();
    } else if (hasChildren(entries, index)) toggle(index);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (event.key === "Escape") {
      // Back to the pages, as the find field does.
      scrollArea?.focus({ preventScroll: true });
      return;
    }
    const rowsPerScreen = Math.max(1, Math.floor(view.height / rowHeight));
    const action = treeKeyAction(event.key, { entries, shown, expanded, active: tabStop, rowsPerScreen });
    if (!action) return;
    // The window's reading keys (Home, End, Page Down) are the tree's while it has the focus.
    event.preventDefault();
    switch (action.kind) {
      case "focus":
        setActive(action.index);
        focusWanted.current = true;
        return;
      case "expand":
      case "collapse":
        setActive(action.index);
        return toggle(action.index);
      case "follow":
        return follow(action.index, (event.target as Element).closest<HTMLElement>(".outline-row"));
    }
  };

  const first = Math.max(0, Math.floor(view.top / rowHeight) - overscan);
  const last = Math.min(shown.length, Math.ceil((view.top + view.height) / rowHeight) + overscan);
  const rows = Array.from({ length: last - first }, (_, offset) => first + offset);
  const tabStopRow = shown.indexOf(tabStop);
  if (tabStopRow >= 0 && (tabStopRow < first || tabStopRow >= last)) rows.push(tabStopRow);

  return (
    <div ref={list} class="outline-list" role="tree" aria-label="Outline" onKeyDown={onKeyDown}>
      <div class="outline-rows" style={{ height: `${shown.length * rowHeight}px` }}>
        {rows.map((row) => {
          const index = shown[row]!;
          const entry = entries[index]!;
          const position = positions[index];
          const branch = hasChildren(entries, index);
          const open = expanded.has(index);
          return (
            <div
              key={index}
              data-index={index}
              class={classNames("outline-row", index === marked && "current")}
              role="treeitem"
              tabIndex={index === tabStop ? 0 : -1}
              aria-level={entry.depth + 1}
              aria-posinset={entry.posInSet}
              aria-setsize={entry.setSize}
              aria-expanded={branch ? open : undefined}
              aria-current={index === marked ? "location" : undefined}
              aria-label={entry.title}
              style={{ top: `${row * rowHeight}px`, "--depth": entry.depth }}
              // The row, not the button pressed inside it, takes the focus: Space then pages the
              // document on from the entry gone to, instead of pressing the button again.
              onMouseDown={(event) => {
                if (event.button !== 0) return;
                event.preventDefault();
                (event.currentTarget as HTMLElement).focus({ preventScroll: true });
              }}
            >
              {branch ? (
                <button
                  type="button"
                  tabIndex={-1}
                  class={classNames("outline-toggle", open && "open")}
                  aria-label={open ? `Collapse ${entry.title}` : `Expand ${entry.title}`}
                  onClick={() => toggle(index)}
                />
              ) : (
                <span class="outline-toggle" aria-hidden="true" />
              )}
              {entry.url ? (
                // The host hands the address to the system, as it does for links in notes.
                <a class="outline-title" tabIndex={-1} href={entry.url} target="_blank" rel="noopener noreferrer" title={entry.url}>
                  {entry.title}
                </a>
              ) : (
                <button type="button" tabIndex={-1} class="outline-title" title={entry.title} onClick={() => follow(index, null)}>
                  {entry.title}
                </button>
              )}
              <span class="outline-page">{position?.page ?? ""}</span>
            </div>
          );
        })}
      </div>
    </div>
  );
}
