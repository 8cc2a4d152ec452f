// The thin bar above the pages: file name, page indicator with previous and next, and the zoom controls.
import { OutlineToggle, type OutlineToggleProps } from "../outline/OutlineToggle";
import { PageNumberField } from "../navigation/PageNumberField";
import type { ComponentChildren } from "preact";
import { zoomPercent } from "./zoom";

export interface ViewerControlsProps {
  fileName: string;
  /** Null while the document is loading or could not be opened. */
  pages: { current: number; count: number } | null;
  loading: boolean;
  /** Goes to a page number typed into the page indicator. */
  onGoToPage: (page: number) => void;
  outline: OutlineToggleProps;
  zoom: number;
  onPrevious: () => void;
  onNext: () => void;
  onZoomOut: () => void;
  onZoomIn: () => void;
  onZoomReset: () => void;
  /** The find field, beside the page indicator. */
  find?: ComponentChildren;
}

export function ViewerControls({ fileName, pages, loading, zoom, outline, find, ...on }: ViewerControlsProps) {
  return (
    // A button pressed with the pointer leaves the focus where it was (the pages): Space then pages on
    // instead of pressing the button again. The page indicator's field still takes the focus itself.
    <div class="viewer-controls" onMouseDown={(event) => (event.target as Element).closest("button") && event.preventDefault()}>
      {pages && <OutlineToggle {...outline} />}
      <span class="file-name">{fileName}</span>
      <span class="spacer" />
      {loading && <span class="label">Loading…</span>}
      {pages && (
        <>
          {find}
          <span class="group">
            <button type="button" aria-label="Previous page" disabled={pages.current <= 1} onClick={on.onPrevious}>
              ‹
            </button>
            <PageNumberField current={pages.current} count={pages.count} onGo={on.onGoToPage} />
            <button type="button" aria-label="Next page" disabled={pages.current >= pages.count} onClick={on.onNext}>
              ›
            </button>
          </span>
          <span class="group">
            <button type="button" aria-label="Zoom out" onClick={on.onZoomOut}>
              −
            </button>
            <span class="label">{zoomPercent(zoom)}%</span>
            <button type="button" aria-label="Zoom in" onClick={on.onZoomIn}>
              +
            </button>
            <button type="button" aria-label="Reset zoom" onClick={on.onZoomReset}>
              ↺
            </button>
          </span>
        </>
      )}
    </div>
  );
}
