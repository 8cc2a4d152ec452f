// The highlight and region overlays of one page, and the rubber band of a Region drag.
import type { Annotation } from "../../store/annotation";
import type { ToolMode } from "../../app/tools";
import { placement } from "./frameCoordinates";
import { dragRect, type RegionDrag } from "./regionDrag";

export interface MarkOverlaysProps {
  marks: Annotation[];
  tool: ToolMode;
  hoveredId: string | null;
  activeId: string | null;
  selectedColor: string;
  drag: RegionDrag | null;
  onHover: (id: string | null) => void;
  onMarkClick: (mark: Annotation) => void;
}

export function MarkOverlays({ marks, tool, hoveredId, activeId, selectedColor, drag, onHover, onMarkClick }: MarkOverlaysProps) {
  // With Highlight and Region, presses go through marks to the text or the frame.
  const pointerEvents = tool === "highlight" || tool === "region" ? "none" : undefined;
  const className = (base: string, mark: Annotation) =>
    mark.id === hoveredId || mark.id === activeId ? `${base} active` : base;
  const handlers = (mark: Annotation) => ({
    onPointerEnter: () => onHover(mark.id),
    onPointerLeave: () => onHover(null),
    onClick: () => onMarkClick(mark),
  });

  return (
    <>
      <div class="annotation-layer">
        {marks.map(
          (mark) =>
            mark.type === "highlight" &&
            mark.rects?.map((rect, index) => (
              <div
                key={`${mark.id}/${index}`}
                class={className("ann-rect", mark)}
                title={mark.note || mark.selectedText || "Highlight"}
                style={{ ...placement(rect), background: mark.color, "--mark-opacity": mark.opacity, pointerEvents }}
                {...handlers(mark)}
              />
            )),
        )}
      </div>
      <div class="annotation-layer">
        {marks.map(
          (mark) =>
            mark.type === "region" &&
            mark.region && (
              <div
                key={mark.id}
                class={className("ann-region", mark)}
                title={mark.note || "Region"}
                style={{ ...placement(mark.region), borderColor: mark.color, pointerEvents }}
                {...handlers(mark)}
              />
            ),
        )}
        {drag && tool === "region" && (
          <div
            style={{
              ...placement(dragRect(drag)),
              position: "absolute",
              border: `2px dashed ${selectedColor}`,
              pointerEvents: "none",
            }}
          />
        )}
      </div>
    </>
  );
}
