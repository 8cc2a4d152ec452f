// The tints of a search's matches on one page, placed through the page's own text layer once it
// is built, the current one stronger; it also scrolls to the current match and highlights it on request.
import type { RefObject } from "preact";
import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { NormRect } from "../../store/annotation";
import { placement } from "../page/frameCoordinates";
import { FindHighlightsContext, type PageFind } from "./findHighlights";
import { highlightOf, matchRanges, rangeRects } from "./matchRanges";
import "./find.css";

export interface FindMatchesProps {
  pageNumber: number;
  frameRef: RefObject<HTMLElement>;
  textLayerRef: RefObject<HTMLElement>;
  /** Makes a highlight mark of the words given, as the Highlight tool's gesture would. */
  onHighlight: (highlight: { rects: NormRect[]; selectedText: string }) => void;
}

export function FindMatches({ pageNumber, frameRef, textLayerRef, onHighlight }: FindMatchesProps) {
  const store = useContext(FindHighlightsContext);
  const [find, setFind] = useState<PageFind | null>(() => store?.forPage(pageNumber) ?? null);
  useEffect(() => {
    if (!store) return;
    setFind(store.forPage(pageNumber));
    return store.subscribe(pageNumber, () => setFind(store.forPage(pageNumber)));
  }, [store, pageNumber]);

  // The text layer is rebuilt by every drawing of the page (a zoom, a return into view).
  const [layerVersion, setLayerVersion] = useState(0);
  useEffect(() => {
    const layer = textLayerRef.current;
    if (!layer || typeof MutationObserver === "undefined") return;
    let frame = 0;
    const observer = new MutationObserver(() => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => setLayerVersion((version) => version + 1));
    });
    observer.observe(layer, { childList: true, subtree: true });
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [textLayerRef]);

  const query = find?.query ?? "";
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
  const current = find?.current ?? null;

  useEffect(() => {
    if (!store || !find || find.reveal === null || current === null || !currentRef.current) return;
    if (!store.take(find.reveal)) return;
    currentRef.current.scrollIntoView({ block: "center", inline: "nearest" });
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
