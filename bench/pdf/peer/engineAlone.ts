// The memory floor of Kest's scroll: the PDF engine alone, on a blank page of
// the app's origin in the same web view, doing the engine's part of what Kest
// does from the first page to the last and nothing else: every page's size
// asked at opening, then each page drawn at the same zoom, its text content
// laid out as a text layer and its links read; the last ten rasters kept, the
// pages left behind cleaned up and the engine's caches emptied every 50
// drawings, as Kest's render queue does. No interface, no elements kept.
// Passes over the document draw its pages again, so that as many drawings as a
// larger document's can be made of fewer distinct pages.
import "../../../ui/viewer/engine/readableStreamIteration";
import { GlobalWorkerOptions, TextLayer, type PDFPageProxy } from "pdfjs-dist/legacy/build/pdf.mjs";
import PdfWorker from "../../../ui/viewer/engine/pdf.worker.ts?worker&inline";
import { storedAnnotationMode } from "../../../ui/viewer/render/annotationAppearance";
import { drawingsBetweenCleanups, defaultBudget } from "../../../ui/viewer/render/renderQueue";
import { openAsKestDoes, readFile } from "./pageFile";

export interface EngineRun {
  pagesDrawn: number;
  done: boolean;
  error: string;
}

/** Opens `path` and draws every page at `zoom` (1 is 100%), one at a time, `passes` times over; progress lands in the result. */
export function drawEveryPage(path: string, zoom: number, passes = 1): EngineRun {
  const run: EngineRun = { pagesDrawn: 0, done: false, error: "" };
  GlobalWorkerOptions.workerPort = new PdfWorker();
  void (async () => {
    const document = await openAsKestDoes(await readFile(path)).promise;
    // Every page's size, as Kest lays the whole document out: 128 asked at a time.
    const count = document.numPages;
    const pages: PDFPageProxy[] = [];
    for (let first = 1; first <= count; first += 128) {
      const batch = Array.from({ length: Math.min(128, count - first + 1) }, (_, i) => document.getPage(first + i));
      pages.push(...(await Promise.all(batch)));
    }

    const kept: Array<{ page: PDFPageProxy; canvas: HTMLCanvasElement }> = [];
    for (let drawing = 0; drawing < count * passes; drawing++) {
      const page = pages[drawing % count]!;
      const scale = zoom * (window.devicePixelRatio || 1);
      const viewport = page.getViewport({ scale });
      const canvas = window.document.createElement("canvas");
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      await page.render({ canvas, canvasContext: canvas.getContext("2d")!, viewport, background: "rgba(0,0,0,0)", annotationMode: storedAnnotationMode }).promise;
      const textLayer = window.document.createElement("div");
      await new TextLayer({ textContentSource: page.streamTextContent(), container: textLayer, viewport: page.getViewport({ scale: zoom }) }).render();
      await page.getAnnotations({ intent: "display" });
      kept.push({ page, canvas });
      if (kept.length > defaultBudget.maxPages) {
        const left = kept.shift()!;
        left.canvas.width = 0;
        left.canvas.height = 0;
        left.page.cleanup();
      }
      run.pagesDrawn += 1;
      if (run.pagesDrawn % drawingsBetweenCleanups === 0) await document.cleanup();
      // A frame apart, as a scroll gives the page its turns.
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    run.done = true;
  })().catch((error: unknown) => {
    run.error = error instanceof Error ? error.message : String(error);
  });
  return run;
}

(globalThis as unknown as { kestEngineAlone: unknown }).kestEngineAlone = { drawEveryPage };
