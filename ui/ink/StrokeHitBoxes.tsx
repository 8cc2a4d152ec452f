// Invisible boxes over the page's freehand marks that report hover and click while the Draw tool is not current.
import { useMemo } from "preact/hooks";
import type { Annotation } from "../store/annotation";
import { percentPlacement, strokeHitBox } from "./hitBox";

export interface StrokeHitBoxesProps {
  marks: readonly Annotation[];
  onHover: (id: string | null) => void;
  onSelect: (id: string) => void;
}

/** Later marks come later in the layer, so the newer of two overlapping strokes takes the pointer. */
export function StrokeHitBoxes({ marks, onHover, onSelect }: StrokeHitBoxesProps) {
  const boxes = useMemo(
    () => marks.flatMap((mark) => (mark.stroke ? [{ mark, place: percentPlacement(strokeHitBox(mark.stroke)) }] : [])),
    [marks],
  );
  return (
    <div class="annotation-layer interactive">
      {boxes.map(({ mark, place }) => (
        <div
          key={mark.id}
          class="paint-hit-box"
          title={mark.note || "Paint mark"}
          style={place}
          onPointerEnter={() => onHover(mark.id)}
          onPointerLeave={() => onHover(null)}
          onClick={() => onSelect(mark.id)}
        />
      ))}
    </div>
  );
}
