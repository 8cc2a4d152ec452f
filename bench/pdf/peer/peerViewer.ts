// The reference viewer the PDF benchmark measures Kest against: the PDF engine's
// own PDFViewer component, alone on a blank page of the app's origin in the same
// web view, opening the same bytes with the same engine settings as Kest.
import "../../../ui/viewer/engine/readableStreamIteration";
import "./engineGlobal";
import { GlobalWorkerOptions } from "pdfjs-dist/legacy/build/pdf.mjs";
import { EventBus, PDFLinkService, PDFViewer } from "pdfjs-dist/legacy/web/pdf_viewer.mjs";
import viewerCss from "pdfjs-dist/legacy/web/pdf_viewer.css?raw";
import PdfWorker from "../../../ui/viewer/engine/pdf.worker.ts?worker&inline";
import { openAsKestDoes, readFile } from "./pageFile";

/** What the benchmark reads back: page.now() times, and an error if the open failed. */
export interface PeerTimes {
  startedAt: number;
  paintedAt: number;
  error: string;
}

/** The viewing area, in page pixels: Kest's own viewer area, so both show the same number of pages. */
export interface PeerArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Polls each frame until page 1's canvas holds ink (the engine paints the page white first). */
function watchFirstInk(times: PeerTimes): void {
  const look = () => {
    const canvas = document.querySelector<HTMLCanvasElement>('.page[data-page-number="1"] canvas');
    if (canvas && canvas.width > 0) {
      const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] < 128 && data[i + 3] > 0) {
          times.paintedAt = performance.now();
          return;
        }
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

let shown: PDFViewer | null = null;

/** The zoom step Kest's run is given before its scroll (1 is 100%). */
export function zoomTo(scale: number): void {
  if (shown) shown.currentScale = scale;
}

/** Replaces the page with PDFViewer and opens `path` in it at 125% (Kest's first zoom); times land in the result. */
export function openInPeer(path: string, area: PeerArea): PeerTimes {
  const times: PeerTimes = { startedAt: performance.now(), paintedAt: 0, error: "" };
  const style = document.createElement("style");
  style.textContent = viewerCss;
  document.head.replaceChildren(style);
  const container = document.createElement("div");
  container.id = "peer-container";
  Object.assign(container.style, {
    position: "absolute",
    overflow: "auto",
    left: `${area.left}px`,
    top: `${area.top}px`,
    width: `${area.width}px`,
    height: `${area.height}px`,
  });
  container.appendChild(document.createElement("div")).className = "pdfViewer";
  document.body.replaceChildren(container);

  GlobalWorkerOptions.workerPort = new PdfWorker();
  const eventBus = new EventBus();
  const linkService = new PDFLinkService({ eventBus });
  const viewer = new PDFViewer({ container, eventBus, linkService });
  linkService.setViewer(viewer);
  shown = viewer;
  eventBus.on("pagesinit", () => {
    viewer.currentScale = 1.25;
  });
  watchFirstInk(times);

  void (async () => {
    const data = await readFile(path);
    const document = await openAsKestDoes(data).promise;
    viewer.setDocument(document);
    linkService.setDocument(document);
  })().catch((error: unknown) => {
    times.error = error instanceof Error ? error.message : String(error);
  });
  return times;
}

(globalThis as unknown as { kestPeer: unknown }).kestPeer = { openInPeer, zoomTo };
