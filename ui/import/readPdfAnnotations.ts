// Reads every page's annotations with the engine, whose worker parses them off
// the interface thread, and turns the importable ones into candidate marks.
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import type { Annotation } from "../store/annotation";
import { isImportable, marksOf, textMarkups, type EngineAnnotation, type PageFrame } from "./annotationMarks";
import type { PlacedText } from "./textUnder";

/** One annotation of the document that can become marks. */
export interface FoundAnnotation {
  /** The engine's id of the annotation ("12R"), used to stop drawing its own appearance. */
  engineId: string;
  marks: Annotation[];
}

export interface FoundAnnotations {
  found: FoundAnnotation[];
  /** What was passed over, one sentence each. */
  skipped: string[];
}

export interface ReadContext {
  filePath: string;
  /** The /NM of the document's annotations by engine id, read off the interface thread. */
  names(): Promise<ReadonlyMap<string, string>>;
  newId(): string;
  parseDate(date: string): string | null;
  now: string;
}

// Annotation flags of annotations that no reader shows: Hidden and NoView.
const invisibleFlags = 2 | 32;

function isInvisible(annotation: EngineAnnotation): boolean {
  return ((annotation.annotationFlags ?? 0) & invisibleFlags) !== 0;
}

// Pages are asked for a few at a time: enough to keep the worker busy, few
// enough that a document of thousands of pages does not queue them all at once.
const pagesInFlight = 16;

function frameOf(page: PDFPageProxy, pageNumber: number): PageFrame {
  const viewport = page.getViewport({ scale: 1 });
  return {
    pageNumber,
    width: viewport.width,
    toNorm(x, y) {
      const [vx, vy] = viewport.convertToViewportPoint(x, y) as [number, number];
      return { x: vx / viewport.width, y: vy / viewport.height };
    },
  };
}

async function placedText(page: PDFPageProxy, frame: PageFrame): Promise<PlacedText[]> {
  const content = await page.getTextContent();
  const placed: PlacedText[] = [];
  for (const item of content.items) {
    if (!("str" in item) || !item.str) continue;
    const [, , , , e, f] = item.transform as number[];
    const a = frame.toNorm(e!, f!);
    const b = frame.toNorm(e! + item.width, f! + item.height);
    placed.push({
      text: item.str,
      box: { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) },
    });
  }
  return placed;
}

async function readPage(document: PDFDocumentProxy, pageNumber: number, context: ReadContext, into: FoundAnnotations) {
  const page = await document.getPage(pageNumber);
  // Every annotation, not only those the engine would draw: one it cannot draw
  // (broken QuadPoints) must still be named among those skipped.
  const annotations = ((await page.getAnnotations({ intent: "any" })) as EngineAnnotation[]).filter(
    (annotation) => isImportable(annotation.subtype) && !isInvisible(annotation),
  );
  if (annotations.length === 0) return;
  // Asked for before the page's text, so the host reads them meanwhile.
  const named = context.names();
  const frame = frameOf(page, pageNumber);
  const text = annotations.some((annotation) => textMarkups.has(annotation.subtype!)) ? await placedText(page, frame) : [];
  const names = await named;
  for (const annotation of annotations) {
    const conversion = marksOf(annotation, { ...context, page: frame, text, name: names.get(annotation.id) });
    if ("skipped" in conversion) into.skipped.push(conversion.skipped);
    else into.found.push({ engineId: annotation.id, marks: conversion.marks });
  }
}

export async function readPdfAnnotations(document: PDFDocumentProxy, context: ReadContext): Promise<FoundAnnotations> {
  const result: FoundAnnotations = { found: [], skipped: [] };
  const perPage: FoundAnnotations[] = [];
  let next = 1;
  const worker = async () => {
    while (next <= document.numPages) {
      const pageNumber = next++;
      const found: FoundAnnotations = { found: [], skipped: [] };
      perPage[pageNumber - 1] = found;
      await readPage(document, pageNumber, context, found);
    }
  };
  await Promise.all(Array.from({ length: Math.min(pagesInFlight, document.numPages) }, worker));
  // Page order, whatever order the pages were answered in.
  for (const page of perPage) {
    if (!page) continue;
    result.found.push(...page.found);
    result.skipped.push(...page.skipped);
  }
  return result;
}
