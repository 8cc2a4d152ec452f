// The image viewer's props as its tests start from: a picture with no marks, the Region tool, and spies for every callback.
import { vi } from "vitest";
import type { ImageViewProps } from "../ImageView";

export function imageViewInputs(overrides: Partial<ImageViewProps> = {}): ImageViewProps {
  return {
    fileData: new Uint8Array([1, 2, 3]),
    fileName: "photo.png",
    filePath: "/pictures/photo.png",
    annotations: [],
    onCreate: vi.fn(() => Promise.resolve()),
    onDelete: vi.fn(() => Promise.resolve()),
    onAnnotationClick: vi.fn(),
    onHoverAnnotation: vi.fn(),
    hoveredAnnotationId: null,
    activeAnnotationId: null,
    selectedColor: "#C97B7B",
    brushWidth: 0.0028,
    opacity: 0.6,
    tool: "region",
    ...overrides,
  };
}
