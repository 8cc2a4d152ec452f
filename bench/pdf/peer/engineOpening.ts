// The floor of Kest's first page: the PDF engine alone, on a blank page of the
// app's origin in the same web view, doing only the engine's part of showing
// page 1: the file's bytes read through the app's channel, the engine's worker
// started and the document opened as Kest opens it, page 1 asked for, and page 1
// drawn at Kest's first zoom. No interface, no page list, no other page's size.
import "../../../ui/viewer/engine/readableStreamIteration";
import { GlobalWorkerOptions } from "pdfjs-dist/legacy/build/pdf.mjs";
import PdfWorker from "../../../ui/viewer/engine/pdf.worker.ts?worker&inline";
import { storedAnnotationMode } from "../../../ui/viewer/render/annotationAppearance";
import { openAsKestDoes, readFile } from "./pageFile";

/** performance.now() at each step; 0 for a step not reached. */
export interface OpeningTimes {
  startedAt: number;
  /** The bytes in hand; the engine is asked to open them at once. */
  readAt: number;
  /** The engine's first page handle resolved: the engine's opening ends here. */
  firstPageAt: number;
  drawnAt: number;
  error: string;
}

/** Opens `path` and draws page 1 at `zoom` (1 is 100%); the times land in the result. */
export function openFirstPage(path: string, zoom: number): OpeningTimes {
  const times: OpeningTimes = { startedAt: performance.now(), readAt: 0, firstPageAt: 0, drawnAt: 0, error: "" };
  void (async () => {
    const data = await readFile(path);
    times.readAt = performance.now();
    // Kest's engine starts its worker when it is asked to open a document.
    GlobalWorkerOptions.workerPort = new PdfWorker();
    const document = await openAsKestDoes(data).promise;
    const page = await document.getPage(1);
    times.firstPageAt = performance.now();
    const viewport = page.getViewport({ scale: zoom * (window.devicePixelRatio || 1) });
    const canvas = window.document.body.appendChild(window.document.createElement("canvas"));
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    await page.render({ canvas, canvasContext: canvas.getContext("2d")!, viewport, background: "rgba(0,0,0,0)", annotationMode: storedAnnotationMode }).promise;
    times.drawnAt = performance.now();
  })().catch((error: unknown) => {
    times.error = error instanceof Error ? error.message : String(error);
  });
  return times;
}

(globalThis as unknown as { kestEngineOpening: unknown }).kestEngineOpening = { openFirstPage };
