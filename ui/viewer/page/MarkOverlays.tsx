// A region mark as an element over a picture, and the rubber band of a Region drag.
import { memo } from "preact/compat";
import type { Annotation } from "../../store/annotation";
import { placement } from "./frameCoordinates";
import { dragRect, type RegionDrag } from "./regionDrag";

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

// Redrawn only when its own inputs change.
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
