// A page's links, read from its link annotations through the engine: where each sits on the page and where it leads.
import type { PDFPageProxy } from "pdfjs-dist";
import type { NormRect } from "../../store/annotation";
import type { Destination } from "../navigation/destination";

/** Named actions a link may carry instead of a destination. */
export type PageAction = "NextPage" | "PrevPage" | "FirstPage" | "LastPage";

export type LinkTarget =
  | { kind: "destination"; destination: Destination }
  | { kind: "action"; action: PageAction }
  /** A web or mail address: only these leave the app, and only through the host. */
  | { kind: "address"; url: string };

export interface PageLink {
  /** Where the link lies, in fractions of the page frame (origin top-left, y down). */
  rect: NormRect;
  target: LinkTarget;
}

const pageActions: ReadonlySet<string> = new Set(["NextPage", "PrevPage", "FirstPage", "LastPage"]);

/** Only addresses a browser or mail program should be handed; anything else (file:, javascript:) is not a link here. */
export function isHandedAddress(url: string): boolean {
  return /^(https?:\/\/|mailto:)/i.test(url);
}

interface LinkAnnotation {
  subtype?: string;
  rect?: number[];
  url?: string;
  dest?: Destination | null;
  action?: string;
}

function targetOf(annotation: LinkAnnotation): LinkTarget | null {
  if (typeof annotation.url === "string") return isHandedAddress(annotation.url) ? { kind: "address", url: annotation.url } : null;
  if (annotation.dest != null && (typeof annotation.dest === "string" || Array.isArray(annotation.dest))) {
    return { kind: "destination", destination: annotation.dest };
  }
  if (annotation.action && pageActions.has(annotation.action)) return { kind: "action", action: annotation.action as PageAction };
  return null;
}

/** The link annotations of one page that lead somewhere Kest can go, placed through the page's viewport. */
export async function readPageLinks(page: Pick<PDFPageProxy, "getAnnotations" | "getViewport">): Promise<PageLink[]> {
  const annotations = (await page.getAnnotations({ intent: "display" })) as LinkAnnotation[];
  const viewport = page.getViewport({ scale: 1 });
  const links: PageLink[] = [];
  for (const annotation of annotations) {
    if (annotation.subtype !== "Link" || !Array.isArray(annotation.rect) || annotation.rect.length !== 4) continue;
    const target = targetOf(annotation);
    if (!target) continue;
    const [ax, ay, bx, by] = annotation.rect as [number, number, number, number];
    // Both corners through the viewport: rotation and the crop box's origin count as they do when drawing.
    const [x1, y1] = viewport.convertToViewportPoint(ax, ay) as [number, number];
    const [x2, y2] = viewport.convertToViewportPoint(bx, by) as [number, number];
    const left = Math.min(x1, x2);
    const top = Math.min(y1, y2);
    const width = Math.abs(x2 - x1);
    const height = Math.abs(y2 - y1);
    if (!(width > 0 && height > 0)) continue;
    links.push({
      rect: { x: left / viewport.width, y: top / viewport.height, width: width / viewport.width, height: height / viewport.height },
      target,
    });
  }
  return links;
}

/** The topmost link at a point given in fractions of the frame; later annotations lie above earlier ones. */
export function linkAt(links: readonly PageLink[], x: number, y: number): PageLink | null {
  for (let i = links.length - 1; i >= 0; i--) {
    const { rect } = links[i]!;
    if (x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height) return links[i]!;
  }
  return null;
}
