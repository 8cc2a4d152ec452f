// The document view's PDF: loaded from the file's bytes, reloaded when they change, released when the view goes.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { useEffect, useRef, useState } from "preact/hooks";
import { describeLoadFailure } from "../engine/loadFailure";
import { openPdf } from "../engine/pdfEngine";
import { HeadStart } from "../render/headStart";
import { loadPdf, type PdfPageEntry } from "./loadPdf";
import { withArrivals } from "./pageSizes";

export type PdfDocumentState =
  | { status: "loading" }
  /**
   * `current` is false while a newer load runs: the pages shown then belong to a document already released.
   * `headStart` is page 1 drawn at the zoom of the moment while the other page sizes arrived.
   * `cleanup` empties the engine's caches of the document; `hideAnnotations` leaves its own annotations out of drawings;
   * `document` is the engine's document itself.
   * `load` is the same object for every page list of one load: sizes arriving correct the list of the same document.
   */
  | {
      status: "ready";
      pages: PdfPageEntry[];
      current: boolean;
      headStart: HeadStart | null;
      cleanup: () => Promise<void>;
      hideAnnotations: (ids: ReadonlySet<string>) => boolean;
      document: PDFDocumentProxy | null;
      load: object;
    }
  | { status: "failed"; message: string };

/**
 * `zoomNow` gives the zoom page 1 will be shown at, read when its early drawing
 * starts; `nearView` the pages whose sizes to learn first; `onShown` hears once
 * page 1's early drawing has been on screen for a frame, or the load failed.
 */
export function usePdfDocument(
  fileData: Uint8Array,
  onLoaded: () => void,
  zoomNow: () => number,
  nearView: () => readonly number[] = () => [],
  onShown?: () => void,
): PdfDocumentState {
  const [state, setState] = useState<PdfDocumentState>({ status: "loading" });
  const loaded = useRef(onLoaded);
  loaded.current = onLoaded;
  const zoom = useRef(zoomNow);
  zoom.current = zoomNow;
  const near = useRef(nearView);
  near.current = nearView;
  const shown = useRef(onShown);
  shown.current = onShown;

  useEffect(() => {
    let headStart: HeadStart | null = null;
    let gone = false;
    // After the frame that shows page 1 has been painted.
    const tellShown = () => requestAnimationFrame(() => setTimeout(() => gone || shown.current?.(), 0));
    const identity = {};
    const load = loadPdf(
      fileData,
      openPdf,
      (first) => {
        headStart = new HeadStart(first, zoom.current());
      },
      undefined,
      {
        mayStart: () => headStart?.settled() ?? Promise.resolve(),
        nearView: () => near.current(),
        onBatch: (batch) =>
          setState((previous) =>
            previous.status === "ready" && previous.load === identity ? { ...previous, pages: withArrivals(previous.pages, batch) } : previous,
          ),
      },
    );
    setState((previous) => (previous.status === "ready" ? { ...previous, current: false } : { status: "loading" }));
    load.result.then(
      (pages) => {
        if (!pages) return;
        setState({
          status: "ready",
          pages,
          current: true,
          headStart,
          cleanup: load.cleanup,
          hideAnnotations: load.hideAnnotations,
          document: load.document(),
          load: identity,
        });
        loaded.current();
        void (headStart?.settled() ?? Promise.resolve()).then(tellShown);
      },
      (error: unknown) => {
        console.warn("[kest] PDF could not be opened:", error instanceof Error ? error.message : error);
        setState({ status: "failed", message: describeLoadFailure(error) });
        tellShown();
      },
    );
    return () => {
      gone = true;
      load.abandon();
      headStart?.release();
    };
  }, [fileData]);

  return state;
}
