// Stand-ins that hold the places of views still being built: each keeps its
// place in the window grid and takes the inputs the real view will take.
import type { Annotation } from "../store";
import type { ToolMode } from "./tools";

export interface DocumentViewProps {
  fileData: Uint8Array;
  fileName: string;
  filePath: string;
  annotations: Annotation[];
  onCreate: (annotation: Annotation) => Promise<void>;
  onDelete: (annotation: Annotation) => Promise<void>;
  onAnnotationClick: (annotation: Annotation) => void;
  onHoverAnnotation: (id: string | null) => void;
  hoveredAnnotationId: string | null;
  activeAnnotationId: string | null;
  selectedColor: string;
  brushWidth: number;
  opacity: number;
  tool: ToolMode;
}

export interface PdfDocumentViewProps extends DocumentViewProps {
  jumpToPage: number | undefined;
  jumpKey: number | undefined;
}

export function PdfDocumentView(_: PdfDocumentViewProps) {
  return <div data-slot="pdf-document-view" />;
}

export function ImageView(_: DocumentViewProps) {
  return <div data-slot="image-view" />;
}
