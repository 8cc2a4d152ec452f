// The document view's PDF: loaded from the file's bytes, reloaded when they change, released when the view goes.
import { useEffect, useRef, useState } from "preact/hooks";
import { describeLoadFailure } from "../engine/loadFailure";
import { openPdf } from "../engine/pdfEngine";
import { loadPdf, type PdfPageInfo } from "./loadPdf";

export type PdfDocumentState =
  | { status: "loading" }
  /** `current` is false while a newer load runs: the pages shown then belong to a document already released. */
  | { status: "ready"; pages: PdfPageInfo[]; current: boolean }
  | { status: "failed"; message: string };

export function usePdfDocument(fileData: Uint8Array, onLoaded: () => void): PdfDocumentState {
  const [state, setState] = useState<PdfDocumentState>({ status: "loading" });
  const loaded = useRef(onLoaded);
  loaded.current = onLoaded;

  useEffect(() => {
    const load = loadPdf(fileData, openPdf);
    setState((previous) => (previous.status === "ready" ? { ...previous, current: false } : { status: "loading" }));
    load.result.then(
      (pages) => {
        if (!pages) return;
        setState({ status: "ready", pages, current: true });
        loaded.current();
      },
      (error: unknown) => {
        console.warn("[kest] PDF could not be opened:", error instanceof Error ? error.message : error);
        setState({ status: "failed", message: describeLoadFailure(error) });
      },
    );
    return () => load.abandon();
  }, [fileData]);

  return state;
}
