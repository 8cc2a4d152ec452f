// Moving through the open PDF: jumps that can be walked back (links, outline, typed page), paging keys, and the link follower the pages use.
import type { PDFDocumentProxy } from "pdfjs-dist";
import type { RefObject } from "preact";
import { useEffect, useMemo, useRef, type MutableRef } from "preact/hooks";
import type { PagePosition } from "../document/pageLayout";
import type { InternalTarget, LinkFollower } from "../links/linkFollower";
import { resolveDestination, type Destination } from "./destination";
import { positionAt, scrollTopFor, type DocumentPosition } from "./documentPosition";
import { NavigationHistory } from "./navigationHistory";
import { useNavigationKeys, type NavigationCommand } from "./navigationKeys";

/** A screen's paging keeps this much of the previous screen in view, so the reader does not lose the line. */
const pagingOverlap = 40;
/** The outline marks the section of the text read at this fraction of the area's height from its top. */
const readingLine = 0.25;

export interface DocumentNavigationInputs {
  area: RefObject<HTMLElement>;
  /** The view's page layout, current at the time of each call. */
  positions: MutableRef<PagePosition[]>;
  /** The engine's document while it is the one shown; null while loading or reloading. */
  document: PDFDocumentProxy | null;
  onToggleOutline: () => void;
}

export interface DocumentNavigation {
  follower: LinkFollower;
  /** Goes to a place, remembering where the reader was. */
  jumpTo(position: DocumentPosition): void;
  followDestination(destination: Destination): void;
  /** Where the reader is reading, for the outline's current section. */
  readingPosition(): DocumentPosition | null;
}

export function useDocumentNavigation({ area, positions, document, onToggleOutline }: DocumentNavigationInputs): DocumentNavigation {
  const history = useMemo(() => new NavigationHistory(), []);
  // Places in one document mean nothing in the next.
  useEffect(() => history.clear(), [document, history]);

  const latest = useRef({ document, onToggleOutline });
  latest.current = { document, onToggleOutline };

  const navigation = useMemo(() => {
    const here = (): DocumentPosition | null => {
      const element = area.current;
      return element ? positionAt(positions.current, element.scrollTop) : null;
    };
    const show = (position: DocumentPosition) => {
      const element = area.current;
      const top = scrollTopFor(positions.current, position);
      if (element && top !== null) element.scrollTo({ top, behavior: "instant" });
    };
    const jumpTo = (position: DocumentPosition) => {
      const from = here();
      if (!from || scrollTopFor(positions.current, position) === null) return;
      history.record(from);
      show(position);
    };
    const pageCount = () => positions.current.length;
    const targetPosition = async (target: InternalTarget, fromPage: number): Promise<DocumentPosition | null> => {
      if (target.kind === "action") {
        const page = { NextPage: fromPage + 1, PrevPage: fromPage - 1, FirstPage: 1, LastPage: pageCount() }[target.action];
        return page >= 1 && page <= pageCount() ? { page, y: null } : null;
      }
      const doc = latest.current.document;
      return doc ? resolveDestination(doc, target.destination) : null;
    };
    const followDestination = (destination: Destination) => {
      const doc = latest.current.document;
      targetPosition({ kind: "destination", destination }, 0).then(
        (position) => {
          // The document may have changed while the destination was looked up.
          if (position && latest.current.document === doc) jumpTo(position);
          else if (!position) console.debug("[kest] destination leads nowhere:", destination);
        },
        (error: unknown) => console.debug("[kest] destination could not be resolved:", error),
      );
    };
    const follower: LinkFollower = {
      follow: (target, fromPage) => {
        if (target.kind === "destination") return followDestination(target.destination);
        void targetPosition(target, fromPage).then((position) => position && jumpTo(position));
      },
      pageOf: async (target, fromPage) => (await targetPosition(target, fromPage))?.page ?? null,
    };
    const screen = (direction: 1 | -1) => {
      const element = area.current;
      if (element) element.scrollBy({ top: direction * Math.max(element.clientHeight - pagingOverlap, 1), behavior: "instant" });
    };
    const run = (command: NavigationCommand) => {
      if (command === "toggleOutline") return latest.current.onToggleOutline();
      if (!latest.current.document) return;
      switch (command) {
        case "screenDown":
          return screen(1);
        case "screenUp":
          return screen(-1);
        case "firstPage":
          return show({ page: 1, y: null });
        case "lastPage":
          return show({ page: pageCount(), y: null });
        case "back":
        case "forward": {
          const from = here();
          const to = from && (command === "back" ? history.back(from) : history.forward(from));
          if (to) show(to);
          return;
        }
      }
    };
    const readingPosition = () => {
      const element = area.current;
      return element ? positionAt(positions.current, element.scrollTop + element.clientHeight * readingLine) : null;
    };
    return { follower, jumpTo, followDestination, readingPosition, run };
  }, [area, positions, history]);

  useNavigationKeys(navigation.run);
  return navigation;
}
