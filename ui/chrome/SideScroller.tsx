// A row of toolbar groups that scrolls sideways when the window is too narrow for it,
// faded at each edge that has more controls beyond it.
import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";

/** Which edges of a sideways scroller have content beyond them, as the words "before" and "after". */
export function hiddenEdges(scrollLeft: number, clientWidth: number, scrollWidth: number): string {
  // Layout rounds widths to fractions of a pixel; half a pixel of overflow is none.
  const before = scrollLeft > 0.5;
  const after = scrollLeft + clientWidth < scrollWidth - 0.5;
  return [before && "before", after && "after"].filter(Boolean).join(" ");
}

function markEdges(frame: HTMLElement, row: HTMLElement): void {
  const edges = hiddenEdges(row.scrollLeft, row.clientWidth, row.scrollWidth);
  // Kept out of the view's own attributes so that scrolling does not re-render the bar.
  if (edges) frame.dataset.more = edges;
  else delete frame.dataset.more;
}

/** An ordinary mouse wheel turns only vertically; over the row it moves the groups sideways. */
function scrollSideways(event: WheelEvent): void {
  const scroller = event.currentTarget as HTMLElement;
  if (scroller.scrollWidth <= scroller.clientWidth || Math.abs(event.deltaX) >= Math.abs(event.deltaY)) return;
  event.preventDefault();
  scroller.scrollLeft += event.deltaY;
}

/**
 * The fades are drawn by the frame, which does not scroll, above the row, which
 * does; a fixed popover inside the row is neither clipped nor faded.
 */
export function SideScroller({ class: className, children }: { class: string; children: ComponentChildren }) {
  const frame = useRef<HTMLDivElement>(null);
  const row = useRef<HTMLDivElement>(null);

  // Any render may add or remove a group (the brush sizes come and go with Draw).
  useLayoutEffect(() => markEdges(frame.current!, row.current!));

  useEffect(() => {
    const [outer, scrolled] = [frame.current!, row.current!];
    const mark = () => markEdges(outer, scrolled);
    const resizes = new ResizeObserver(mark);
    resizes.observe(scrolled);
    scrolled.addEventListener("scroll", mark, { passive: true });
    return () => {
      resizes.disconnect();
      scrolled.removeEventListener("scroll", mark);
    };
  }, []);

  return (
    <div class={className} ref={frame}>
      <div class={`${className}-row`} ref={row} onWheel={scrollSideways}>
        {children}
      </div>
    </div>
  );
}
