// The open document's outline: read once from the engine, its destinations placed on pages in the background.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { useEffect, useState } from "preact/hooks";
import { resolveDestination } from "../navigation/destination";
import type { DocumentPosition } from "../navigation/documentPosition";
import { flattenOutline, type OutlineEntry, type OutlineNode } from "./outlineModel";

export type OutlineState =
  | { status: "loading" }
  | { status: "none" }
  /** `positions` stay null until the destinations are placed (or for entries that point nowhere). */
  | { status: "ready"; entries: OutlineEntry[]; positions: (DocumentPosition | null)[] };

/** Destinations placed per slice, so the engine's worker keeps answering the pages' drawing in between. */
const slice = 200;

async function placeDestinations(document: PDFDocumentProxy, entries: readonly OutlineEntry[], isCancelled: () => boolean) {
  const positions: (DocumentPosition | null)[] = new Array(entries.length).fill(null);
  for (let start = 0; start < entries.length && !isCancelled(); start += slice) {
    await Promise.all(
      entries.slice(start, start + slice).map(async (entry, offset) => {
        if (!entry.destination) return;
        try {
          positions[start + offset] = await resolveDestination(document, entry.destination);
        } catch (error) {
          console.debug("[kest] outline entry points nowhere:", entry.title, error);
        }
      }),
    );
  }
  return positions;
}

export function useOutline(document: PDFDocumentProxy | null): OutlineState {
  const [state, setState] = useState<OutlineState>({ status: "loading" });

  useEffect(() => {
    setState({ status: "loading" });
    if (!document) return;
    let cancelled = false;
    (async () => {
      let nodes: OutlineNode[] | null = null;
      try {
        nodes = (await document.getOutline()) as OutlineNode[] | null;
      } catch (error) {
        // A damaged outline is no outline: the document still reads.
        console.debug("[kest] outline could not be read:", error);
      }
      if (cancelled) return;
      const entries = flattenOutline(nodes ?? []);
      if (entries.length === 0) return setState({ status: "none" });
      const unplaced = new Array<DocumentPosition | null>(entries.length).fill(null);
      setState({ status: "ready", entries, positions: unplaced });
      const positions = await placeDestinations(document, entries, () => cancelled);
      if (!cancelled) setState({ status: "ready", entries, positions });
    })();
    return () => {
      cancelled = true;
    };
  }, [document]);

  return state;
}
