// The PDF engine's background worker: stream iteration is made available before the engine's worker code runs.
import "./readableStreamIteration";
import "pdfjs-dist/legacy/build/pdf.worker.mjs";
