// A PDF destination (a named one, or an explicit page and view) turned into a page and a position on it, with the engine's own lookups.
import type { PDFDocumentProxy } from "pdfjs-dist";
import type { DocumentPosition } from "./documentPosition";

/** What a link or an outline entry carries: a name to look up, or an explicit [page, view kind, ...arguments]. */
export type Destination = string | readonly unknown[];

/** The subset of the engine's document the lookups need. */
export type DestinationSource = Pick<PDFDocumentProxy, "numPages" | "getDestination" | "getPageIndex" | "cachedPageNumber" | "getPage">;

interface PageRef {
  num: number;
  gen: number;
}

const isPageRef = (value: unknown): value is PageRef =>
  typeof value === "object" && value !== null && Number.isInteger((value as PageRef).num) && Number.isInteger((value as PageRef).gen);

async function pageNumberOf(source: DestinationSource, target: unknown): Promise<number | null> {
  // Some writers put a 0-based page index where the page object belongs.
  if (Number.isInteger(target)) return (target as number) + 1;
  if (!isPageRef(target)) return null;
  return source.cachedPageNumber(target) ?? (await source.getPageIndex(target)) + 1;
}

const finite = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);

/** The top edge the view kind asks for, in the page's own units (y up), and the left edge where it gives one. */
function viewEdges(kind: unknown, args: readonly unknown[]): { left: number | null; top: number | null } {
  switch ((kind as { name?: string } | null)?.name) {
    case "XYZ":
      return { left: finite(args[0]), top: finite(args[1]) };
    case "FitH":
    case "FitBH":
      return { left: null, top: finite(args[0]) };
    case "FitR":
      return { left: finite(args[0]), top: finite(args[3]) };
    default:
      // Fit, FitB, FitV, FitBV show the whole page.
      return { left: null, top: null };
  }
}

/**
 * The page and position a destination points at, or null when it names nothing
 * in this document. A top edge is placed through the page's own viewport, so
 * crop boxes and rotation count as they do when the page is drawn.
 */
export async function resolveDestination(source: DestinationSource, destination: Destination): Promise<DocumentPosition | null> {
  const explicit = typeof destination === "string" ? await source.getDestination(destination) : destination;
  if (!Array.isArray(explicit) || explicit.length === 0) return null;
  const page = await pageNumberOf(source, explicit[0]);
  if (page === null || page < 1 || page > source.numPages) return null;
  const { left, top } = viewEdges(explicit[1], explicit.slice(2));
  if (top === null) return { page, y: null };
  const viewport = (await source.getPage(page)).getViewport({ scale: 1 });
  const [, y] = viewport.convertToViewportPoint(left ?? 0, top);
  return { page, y: Math.min(1, Math.max(0, y / viewport.height)) };
}
