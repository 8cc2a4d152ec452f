// The region marks over an image, and the rubber band of a Region drag.
import type { Annotation } from "../../store/annotation";
import type { ToolMode } from "../../app/tools";
import { placement } from "../page/frameCoordinates";
import { dragRect, type RegionDrag } from "../page/regionDrag";

export interface ImageRegionOverlayProps {
  regions: readonly Annotation[];
  tool: ToolMode;
  hoveredId: string | null;
  activeId: string | null;
  selectedColor: string;
  drag: RegionDrag | null;
  onHover: (id: string | null) => void;
  onMarkClick: (mark: Annotation) => void;
}

export function ImageRegionOverlay(props: ImageRegionOverlayProps) {
  const { regions, tool, hoveredId, activeId, drag } = props;
  // With Region, presses go through the marks to the frame, so a new region can start on an old one.
  const pointerEvents = tool === "region" ? "none" : undefined;
  return (
    <div class="annotation-layer interactive">
      {regions.map(
        (mark) =>
          mark.region && (
            <div
              key={mark.id}
              class={mark.id === hoveredId || mark.id === activeId ? "ann-region active" : "ann-region"}
              title={mark.note || "Region"}
              style={{ ...placement(mark.region), borderColor: mark.color, pointerEvents }}
              onPointerEnter={() => props.onHover(mark.id)}
              onPointerLeave={() => props.onHover(null)}
              onClick={() => props.onMarkClick(mark)}
            />
          ),
      )}
      {drag && tool === "region" && (
        <div
          style={{
            ...placement(dragRect(drag)),
            position: "absolute",
            border: `2px dashed ${props.selectedColor}`,
            pointerEvents: "none",
          }}
        />
      )}
    </div>
  );
}
