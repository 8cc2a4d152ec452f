// A document view comes back to where its reader left it and keeps note of
// where they are. The view moves itself, through its own go-to-page and zoom;
// this hook only decides when, and stores the position once the reader rests.
import { useEffect, useRef } from "preact/hooks";
import { readingPositions, type ReadingPosition, type ReadingPositions } from "./readingPositions";

export interface ReadingPositionView {
  filePath: string;
  /** A new value is a new load of the document, which starts from its stored position. */
  fileData: Uint8Array;
  /** The number of pages once the document is laid out, null before. */
  pageCount: number | null;
  currentPage: number;
  zoom: number;
  /** Moves the view to a stored position; the page is always within the document. */
  restore: (position: ReadingPosition) => void;
}

/** How long the page and zoom must rest before they are stored. */
export const positionSaveDelay = 400;

interface PendingSave {
  timer: ReturnType<typeof setTimeout>;
  save: () => void;
}

export function useReadingPosition(view: ReadingPositionView, positions: ReadingPositions = readingPositions): void {
  const latest = useRef(view);
  latest.current = view;
  // undefined while the stored position is still being read; null when there is none.
  const stored = useRef<ReadingPosition | null | undefined>(undefined);
  const restored = useRef(false);
  const pending = useRef<PendingSave | null>(null);

  const flush = () => {
    const save = pending.current;
    if (!save) return;
    clearTimeout(save.timer);
    pending.current = null;
    save.save();
  };

  const restoreOnce = () => {
    const { pageCount, restore } = latest.current;
    if (restored.current || pageCount === null || stored.current === undefined) return;
    restored.current = true;
    const position = stored.current;
    if (!position) return;
    // The file changed since: a page it no longer has falls back to the first.
    restore(position.page <= pageCount ? position : { page: 1, zoom: position.zoom });
  };

  useEffect(() => {
    restored.current = false;
    stored.current = undefined;
    let current = true;
    positions.load(view.filePath).then(
      (position) => {
        if (!current) return;
        stored.current = position;
        restoreOnce();
      },
      (error: unknown) => {
        if (!current) return;
        console.error("[kest] the reading position could not be read", error);
        stored.current = null;
        restoreOnce();
      },
    );
    return () => {
      current = false;
      flush(); // the document goes: its last position is stored now
    };
  }, [view.fileData, view.filePath, positions]);

  useEffect(restoreOnce, [view.pageCount]);

  useEffect(() => {
    // Until the stored position is applied, the view shows page 1 by default, not by the reader's choice.
    if (!restored.current || view.pageCount === null) return;
    const { filePath, currentPage: page, zoom } = view;
    if (pending.current) clearTimeout(pending.current.timer);
    const save = () => {
      positions.save(filePath, { page, zoom }).catch((error: unknown) => {
        console.error("[kest] the reading position could not be stored", error);
      });
    };
    pending.current = { timer: setTimeout(() => ((pending.current = null), save()), positionSaveDelay), save };
  }, [view.currentPage, view.zoom, view.pageCount, view.filePath, positions]);

  // The window closing: store what is still waiting.
  useEffect(() => {
    window.addEventListener("pagehide", flush);
    return () => window.removeEventListener("pagehide", flush);
  }, []);
}
