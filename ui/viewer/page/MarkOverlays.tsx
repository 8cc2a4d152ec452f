// The highlight and region overlays of one page, and the rubber band of a Region drag.
import { memo } from "preact/compat";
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

interface OverlayProps {
  mark: Annotation;
  active: boolean;
  /** "none" while presses must go through marks to the text or the frame. */
  pointerEvents: "none" | undefined;
  onHover: (id: string | null) => void;
  onMarkClick: (mark: Annotation) => void;
}

function handlers({ mark, onHover, onMarkClick }: OverlayProps) {
  return {
    onPointerEnter: () => onHover(mark.id),
    onPointerLeave: () => onHover(null),
    onClick: () => onMarkClick(mark),
  };
}

// Each mark redraws only when its own inputs change: a page may hold thousands.
const HighlightRects = memo(function HighlightRects(props: OverlayProps) {
  const { mark, active, pointerEvents } = props;
  return (
    <>
      {mark.rects?.map((rect, index) => (
        <div
          key={index}
          class={active ? "ann-rect active" : "ann-rect"}
          title={mark.note || mark.selectedText || "Highlight"}
          style={{ ...placement(rect), background: mark.color, "--mark-opacity": mark.opacity, pointerEvents }}
          {...handlers(props)}
        />
      ))}
    </>
  );
});

export const RegionBox = memo(function RegionBox(props: OverlayProps) {
  const { mark, active, pointerEvents } = props;
  return (
    <div
      class={active ? "ann-region active" : "ann-region"}
      title={mark.note || "Region"}
      style={{ ...placement(mark.region!), borderColor: mark.color, pointerEvents }}
      {...handlers(props)}
    />
  );
});

/** The dashed outline of a Region drag in progress. */
export function RubberBand({ drag, color }: { drag: RegionDrag; color: string }) {
  return (
    <div
      style={{
        ...placement(dragRect(drag)),
        position: "absolute",
        border: `2px dashed ${color}`,
        pointerEvents: "none",
      }}
    />
  );
}

export function MarkOverlays({ marks, tool, hoveredId, activeId, selectedColor, drag, onHover, onMarkClick }: MarkOverlaysProps) {
  // With Highlight and Region, presses go through marks to the text or the frame.
  const pointerEvents = tool === "highlight" || tool === "region" ? "none" : undefined;
  const overlay = (mark: Annotation): OverlayProps => ({
    mark,
    active: mark.id === hoveredId || mark.id === activeId,
    pointerEvents,
    onHover,
    onMarkClick,
  });

  return (
    <>
      <div class="annotation-layer">
        {marks.map((mark) => mark.type === "highlight" && <HighlightRects key={mark.id} {...overlay(mark)} />)}
      </div>
      <div class="annotation-layer">
        {marks.map((mark) => mark.type === "region" && mark.region && <RegionBox key={mark.id} {...overlay(mark)} />)}
        {drag && tool === "region" && <RubberBand drag={drag} color={selectedColor} />}
      </div>
    </>
  );
}
