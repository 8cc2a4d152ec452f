// The outline panel: the document's outline as a tree, collapsed below the first level, the reader's section marked.
// Only the rows in view exist as elements, so an outline of thousands of entries opens and scrolls at once.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { classNames } from "../../chrome/classNames";
import { leastScrollDelta } from "../../notes/leastScroll";
import type { Destination } from "../navigation/destination";
import type { DocumentPosition } from "../navigation/documentPosition";
import { currentEntry, hasChildren, shownAncestor, shownEntries } from "./outlineModel";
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

type OutlineTreeProps = Extract<OutlineState, { status: "ready" }> & Omit<OutlinePanelProps, "outline">;

function OutlineTree({ entries, positions, scrollArea, readingPosition, onFollow }: OutlineTreeProps) {
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(() => new Set());
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600 });

  useEffect(() => setExpanded(new Set()), [entries]);

  const shown = useMemo(() => shownEntries(entries, expanded), [entries, expanded]);
  const [current, setCurrent] = useState<number | null>(null);
  const reading = useRef(readingPosition);
  reading.current = readingPosition;

  // A pass over the entries per scroll event: cheap beside a frame even for thousands of them, and a
  // state change only when the section changes.
  useEffect(() => {
    const update = () => {
      const here = reading.current();
      setCurrent(here ? currentEntry(positions, here) : null);
    };
    update();
    scrollArea?.addEventListener("scroll", update, { passive: true });
    return () => scrollArea?.removeEventListener("scroll", update);
  }, [scrollArea, positions]);
  const marked = current === null ? null : shownAncestor(entries, expanded, current);
  const markedRow = useMemo(() => (marked === null ? -1 : shown.indexOf(marked)), [shown, marked]);

  useLayoutEffect(() => {
    const element = list.current!;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight });
    measure();
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    resize?.observe(element);
    element.addEventListener("scroll", measure, { passive: true });
    return () => {
      resize?.disconnect();
      element.removeEventListener("scroll", measure);
    };
  }, []);

  // The marked section follows the reader; the list scrolls only as far as it must to show it.
  useLayoutEffect(() => {
    const element = list.current;
    if (!element || markedRow < 0) return;
    const delta = leastScrollDelta(
      { top: element.scrollTop, bottom: element.scrollTop + element.clientHeight },
      { top: markedRow * rowHeight, bottom: (markedRow + 1) * rowHeight },
    );
    if (delta !== 0) element.scrollTop += delta;
  }, [markedRow]);

  const toggle = (index: number) =>
    setExpanded((previous) => {
      const next = new Set(previous);
      if (!next.delete(index)) next.add(index);
      return next;
    });

  const first = Math.max(0, Math.floor(view.top / rowHeight) - overscan);
  const last = Math.min(shown.length, Math.ceil((view.top + view.height) / rowHeight) + overscan);

  return (
    <div ref={list} class="outline-list" role="tree" aria-label="Outline">
      <div class="outline-rows" style={{ height: `${shown.length * rowHeight}px` }}>
        {shown.slice(first, last).map((index, offset) => {
          const entry = entries[index]!;
          const position = positions[index];
          const branch = hasChildren(entries, index);
          const open = expanded.has(index);
          return (
            <div
              key={index}
              class={classNames("outline-row", index === marked && "current")}
              role="treeitem"
              aria-level={entry.depth + 1}
              aria-expanded={branch ? open : undefined}
              aria-current={index === marked ? "location" : undefined}
              style={{ top: `${(first + offset) * rowHeight}px`, "--depth": entry.depth }}
            >
              {branch ? (
                <button
                  type="button"
                  class={classNames("outline-toggle", open && "open")}
                  aria-label={open ? `Collapse ${entry.title}` : `Expand ${entry.title}`}
                  onClick={() => toggle(index)}
                >
                  ▸
                </button>
              ) : (
                <span class="outline-toggle" aria-hidden="true" />
              )}
              {entry.url ? (
                // The host hands the address to the system, as it does for links in notes.
                <a class="outline-title" href={entry.url} target="_blank" rel="noopener noreferrer" title={entry.url}>
                  {entry.title}
                </a>
              ) : (
                <button
                  type="button"
                  class="outline-title"
                  title={entry.title}
                  onClick={() => (entry.destination ? onFollow(entry.destination) : branch && toggle(index))}
                >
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
