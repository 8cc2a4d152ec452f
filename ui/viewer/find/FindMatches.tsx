// The tints of a search's matches on one page, placed through the page's own text layer once it
// is built, the current one stronger; it also scrolls to the current match and highlights it on request.
import type { RefObject } from "preact";
import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { NormRect } from "../../store/annotation";
import { placement } from "../page/frameCoordinates";
import type { TextLayerSignal } from "../page/textLayerSignal";
import { FindHighlightsContext, type PageFind } from "./findHighlights";
import { highlightOf, matchRanges, rangeRects } from "./matchRanges";
import "./find.css";

export interface FindMatchesProps {
  pageNumber: number;
  frameRef: RefObject<HTMLElement>;
  textLayerRef: RefObject<HTMLElement>;
  textLayerBuilt: TextLayerSignal;
  /** Makes a highlight mark of the words given, as the Highlight tool's gesture would. */
  onHighlight: (highlight: { rects: NormRect[]; selectedText: string }) => void;
}

/** How long typing must pause before the tints of a new query are placed. */
const placementDelayMs = 60;

export function FindMatches({ pageNumber, frameRef, textLayerRef, textLayerBuilt, onHighlight }: FindMatchesProps) {
  const store = useContext(FindHighlightsContext);
  const [find, setFind] = useState<PageFind | null>(() => store?.forPage(pageNumber) ?? null);
  useEffect(() => {
    if (!store) return;
    setFind(store.forPage(pageNumber));
    return store.subscribe(pageNumber, () => setFind(store.forPage(pageNumber)));
  }, [store, pageNumber]);

  // The text layer is rebuilt by every drawing of the page (a zoom, a return into view); the
  // tints follow in the same task, so that they appear with the text.
  const [layerVersion, setLayerVersion] = useState(0);
  useLayoutEffect(() => textLayerBuilt.listen(() => setLayerVersion((version) => version + 1)), [textLayerBuilt]);

  // While the query is being typed, each letter would place hundreds of tints on every live
  // page; they are placed once the typing pauses.
  const typed = find?.query ?? "";
  const [query, setQuery] = useState(typed);
  useEffect(() => {
    if (typed === "") return setQuery("");
    const timer = setTimeout(() => setQuery(typed), placementDelayMs);
    return () => clearTimeout(timer);
  }, [typed]);
  const ranges = useMemo(
    () => (query !== "" && textLayerRef.current ? matchRanges(textLayerRef.current, query) : []),
    [query, layerVersion],
  );
  const [rects, setRects] = useState<NormRect[][]>([]);
  // Measured after layout, where the runs' rectangles are final.
  useLayoutEffect(() => {
    const frame = frameRef.current;
    setRects(frame ? ranges.map((range) => rangeRects(range, frame.getBoundingClientRect())) : []);
  }, [ranges]);

  const currentRef = useRef<HTMLDivElement>(null);
  const latestHighlight = useRef(onHighlight);
  latestHighlight.current = onHighlight;
  // Until the tints of the query shown are placed, none of them is the current one.
  const current = query === typed ? (find?.current ?? null) : null;

  // Before the frame is drawn, and only when the match is not in view already: the jump to its
  // page usually shows it, and scrolling again would draw the pages the move brings into view.
  useLayoutEffect(() => {
    const tint = currentRef.current;
    if (!store || !find || find.reveal === null || current === null || !tint) return;
    if (!store.take(find.reveal) || whollyInView(tint)) return;
    tint.scrollIntoView({ block: "center", inline: "nearest" });
  }, [find, rects]);

  useEffect(() => {
    if (!store || !find || find.highlight === null || current === null) return;
    const range = ranges[current];
    const frame = frameRef.current;
    if (!range || !frame || !store.take(find.highlight)) return;
    const highlight = highlightOf(range, frame.getBoundingClientRect());
    if (highlight) latestHighlight.current(highlight);
  }, [find, ranges]);

  if (rects.length === 0) return null;
  return (
    <div class="find-layer" aria-hidden="true">
      {rects.map((lines, index) =>
        lines.map((rect, line) => (
          <div
            key={`${index}-${line}`}
            ref={index === current && line === 0 ? currentRef : undefined}
            class={index === current ? "find-match current" : "find-match"}
            style={placement(rect)}
          />
        )),
      )}
    </div>
  );
}

/** Whether `element` lies wholly inside every box around it that scrolls. */
function whollyInView(element: Element): boolean {
  const { top, bottom, left, right } = element.getBoundingClientRect();
  for (let box = element.parentElement; box; box = box.parentElement) {
    if (box.scrollHeight <= box.clientHeight && box.scrollWidth <= box.clientWidth) continue;
    const seen = box.getBoundingClientRect();
    if (top < seen.top || bottom > seen.bottom || left < seen.left || right > seen.right) return false;
  }
  return true;
}
