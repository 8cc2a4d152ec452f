// The inputs a page hands to the freehand paint layer that lies over its frame, above the mark overlays.
import type { ComponentType } from "preact";
import type { Annotation, Stroke } from "../../store/annotation";

export interface PaintLayerProps {
  width: number;
  height: number;
  active: boolean;
  color: string;
  brushWidth: number;
  activeOpacity: number;
  paintAnnotations: Annotation[];
  hoveredId: string | null;
  activeId: string | null;
  onStrokeFinished: (stroke: Stroke, color: string) => void;
  onHover: (id: string | null) => void;
  onSelect: (id: string) => void;
}

/** The paint layer component; the viewer places it last in every page frame. */
export type PaintLayerComponent = ComponentType<PaintLayerProps>;
