// The bar above an image: its file name and the zoom controls.
import { zoomPercent } from "../document/zoom";

export interface ImageControlsProps {
  fileName: string;
  zoom: number;
  onZoomOut: () => void;
  onZoomIn: () => void;
  onZoomReset: () => void;
}

export function ImageControls({ fileName, zoom, onZoomOut, onZoomIn, onZoomReset }: ImageControlsProps) {
  return (
    <div class="viewer-controls">
      <span class="file-name">{fileName}</span>
      <span class="spacer" />
      <span class="group">
        <button type="button" aria-label="Zoom out" onClick={onZoomOut}>
          −
        </button>
        <span class="label">{zoomPercent(zoom)}%</span>
        <button type="button" aria-label="Zoom in" onClick={onZoomIn}>
          +
        </button>
        <button type="button" aria-label="Reset zoom" onClick={onZoomReset}>
          ↺
        </button>
      </span>
    </div>
  );
}
