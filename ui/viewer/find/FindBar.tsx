// The find field in the viewer's controls bar: opened with Ctrl+Shift+F or "/", closed with
// Escape; Enter and F3 go to the next match, with Shift to the previous one, and Ctrl+Enter
// turns the current match into a highlight while the Highlight tool is active.
import { useEffect, useRef, useState } from "preact/hooks";
import type { ToolMode } from "../../app/tools";
import { textIndex } from "../../host/textIndex";
import { DocumentSearch, type SearchView } from "./documentSearch";
import type { FindHighlights } from "./findHighlights";
import "./find.css";

export interface FindBarProps {
  filePath: string;
  pageCount: number;
  /** The page a new search starts from. */
  currentPage: number;
  goToPage: (page: number) => void;
  highlights: FindHighlights;
  tool: ToolMode;
}

/** The host's text pass starts this long after a document opens (or at the first search), so that its first pages draw first. */
const indexingDelayMs = 1500;

const isTyping = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable);

export function countLabel(view: SearchView): string {
  if (!view.active) return "";
  if (view.error !== null) return "Cannot search";
  if (view.complete && view.total === 0) return "No matches";
  return `${view.current ?? "…"} / ${view.total}`;
}

export function FindBar({ filePath, pageCount, currentPage, goToPage, highlights, tool }: FindBarProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [view, setView] = useState<SearchView | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const searchRef = useRef<DocumentSearch | null>(null);
  const latest = useRef({ currentPage, goToPage, tool, open, text });
  latest.current = { currentPage, goToPage, tool, open, text };

  useEffect(() => {
    let opening: Promise<number> | null = null;
    const index = () => {
      if (!opening) {
        console.debug(`[kest] text index opening: ${pageCount} pages`);
        opening = textIndex.open(filePath, pageCount).then((opened) => opened.index);
      }
      return opening;
    };
    const search = new DocumentSearch({
      host: textIndex,
      index,
      highlights,
      pageCount,
      goToPage: (page) => latest.current.goToPage(page),
      // At once, not on the next frame: a frame that draws pages must not hold the count back.
      onChange: () => setView(search.view()),
    });
    searchRef.current = search;
    setView(null);
    const timer = setTimeout(
      () =>
        index().catch((error: unknown) => {
          // Search tells the reader when it is tried; the text pass itself only loses its head start.
          console.warn("[kest] the text index could not be opened:", error instanceof Error ? error.message : error);
        }),
      indexingDelayMs,
    );
    return () => {
      clearTimeout(timer);
      search.close();
      searchRef.current = null;
    };
  }, [filePath, pageCount, highlights]);

  const openField = () => {
    setOpen(true);
    const input = inputRef.current;
    // The field is in the page already when it was open; otherwise after this render.
    requestAnimationFrame(() => {
      inputRef.current?.focus();
      inputRef.current?.select();
    });
    input?.focus();
    input?.select();
    if (!latest.current.open && latest.current.text !== "") {
      searchRef.current?.search(latest.current.text, latest.current.currentPage);
    }
  };

  const close = () => {
    setOpen(false);
    searchRef.current?.close();
    const canvas = inputRef.current?.closest(".pdf-document-view")?.querySelector<HTMLElement>(".viewer-canvas");
    inputRef.current?.blur();
    canvas?.focus({ preventScroll: true });
  };

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const command = event.ctrlKey || event.metaKey;
      if (command && event.shiftKey && !event.altKey && event.key.toLowerCase() === "f") {
        event.preventDefault();
        openField();
      } else if (event.key === "/" && !command && !event.altKey && !isTyping(event.target)) {
        event.preventDefault();
        openField();
      } else if (event.key === "F3" && latest.current.open) {
        event.preventDefault();
        if (event.shiftKey) searchRef.current?.previous();
        else searchRef.current?.next();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  const onFieldKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (event.ctrlKey || event.metaKey) {
        if (latest.current.tool === "highlight") searchRef.current?.highlightCurrent();
      } else if (event.shiftKey) searchRef.current?.previous();
      else searchRef.current?.next();
    }
  };

  const onInput = (event: Event) => {
    const value = (event.currentTarget as HTMLInputElement).value;
    setText(value);
    searchRef.current?.search(value, latest.current.currentPage);
  };

  if (!open) {
    return (
      <button type="button" class="find-toggle" aria-label="Find in document" title="Find in document (Ctrl+Shift+F)" onClick={openField}>
        ⌕
      </button>
    );
  }
  const label = view ? countLabel(view) : "";
  return (
    <span class="find-bar" role="search">
      <span class="find-field" onClick={() => inputRef.current?.focus()}>
        <span class="find-glyph" aria-hidden="true">
          ⌕
        </span>
        <input
          ref={inputRef}
          type="text"
          placeholder="Find in document…"
          aria-label="Find in document"
          value={text}
          onInput={onInput}
          onKeyDown={onFieldKeyDown}
        />
        <span
          class={label === "No matches" || view?.error ? "find-count none" : "find-count"}
          title={view?.error ?? undefined}
          data-complete={view?.complete ? "" : undefined}
          data-query={view?.query}
          aria-live="polite"
        >
          {label}
        </span>
      </span>
      <span class="group">
        <button type="button" aria-label="Previous match" disabled={!view?.total} onClick={() => searchRef.current?.previous()}>
          ↑
        </button>
        <button type="button" aria-label="Next match" disabled={!view?.total} onClick={() => searchRef.current?.next()}>
          ↓
        </button>
        <button type="button" aria-label="Close find" onClick={close}>
          ×
        </button>
      </span>
    </span>
  );
}
