// The region marks over an image, and the rubber band of a Region drag.
import type { Annotation } from "../../store/annotation";
import type { ToolMode } from "../../app/tools";
import { RegionBox, RubberBand } from "../page/MarkOverlays";
import type { RegionDrag } from "../page/regionDrag";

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
  const { regions, tool, hoveredId, activeId, drag, onHover, onMarkClick } = props;
  // With Region, presses go through the marks to the frame, so a new region can start on an old one.
  const pointerEvents = tool === "region" ? "none" : undefined;
  return (
    <div class="annotation-layer interactive">
      {regions.map(
        (mark) =>
          mark.region && (
            <RegionBox
              key={mark.id}
              mark={mark}
              active={mark.id === hoveredId || mark.id === activeId}
              pointerEvents={pointerEvents}
              onHover={onHover}
              onMarkClick={onMarkClick}
            />
          ),
      )}
      {drag && tool === "region" && <RubberBand drag={drag} color={props.selectedColor} />}
    </div>
  );
}
