// What App hands to either document view: the open file, its marks, the tool
// and its settings, and the callbacks that take changes back.
import type { ToolMode } from "../app/tools";
import type { Annotation } from "../store/annotation";

export interface DocumentViewProps {
  fileData: Uint8Array;
  fileName: string;
  filePath: string;
  annotations: Annotation[];
  onCreate: (mark: Annotation) => Promise<void>;
  onDelete: (mark: Annotation) => Promise<void>;
  onAnnotationClick: (mark: Annotation) => void;
  onHoverAnnotation: (id: string | null) => void;
  hoveredAnnotationId: string | null;
  activeAnnotationId: string | null;
  selectedColor: string;
  brushWidth: number;
  opacity: number;
  tool: ToolMode;
  /** Engine ids of a PDF's own annotations that became marks: the pages no longer draw them. */
  hiddenPdfAnnotations?: ReadonlySet<string>;
  /** Once per file: its first page or picture is on screen, or the reason it cannot be. */
  onShown?: () => void;
}
