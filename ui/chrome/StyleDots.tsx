// The brush sizes and opacity levels, each a row of round buttons showing what it selects.
import { brushSizes, opacityLevels } from "../app/tools";
import { classNames } from "./classNames";

/** A brush dot's inner disc grows by 3 px a size, from 3 px. */
export const brushDotDiameter = (index: number) => 3 + 3 * index;

export const opacityPercent = (value: number) => Math.round(value * 100);

export interface BrushSizesProps {
  brushIndex: number;
  onBrushChange: (index: number) => void;
}

export function BrushSizes({ brushIndex, onBrushChange }: BrushSizesProps) {
  return (
    <div class="brushes">
      {brushSizes.map((size, index) => {
        const diameter = `${brushDotDiameter(index)}px`;
        return (
          <button
            type="button"
            key={size.label}
            class={classNames("brush-dot", index === brushIndex && "active")}
            title={`Brush ${size.label}`}
            aria-label={`Brush ${size.label}`}
            aria-pressed={index === brushIndex}
            onClick={() => onBrushChange(index)}
          >
            <span style={{ width: diameter, height: diameter }} />
          </button>
        );
      })}
    </div>
  );
}

export interface OpacityLevelsProps {
  color: string;
  opacityIndex: number;
  onOpacityChange: (index: number) => void;
}

export function OpacityLevels({ color, opacityIndex, onOpacityChange }: OpacityLevelsProps) {
  return (
    <div class="opacities">
      {opacityLevels.map((level, index) => (
        <button
          type="button"
          key={level.label}
          class={classNames("opacity-dot", index === opacityIndex && "active")}
          title={`Opacity ${level.label} · ${opacityPercent(level.value)}%`}
          aria-label={`Opacity ${level.label}`}
          aria-pressed={index === opacityIndex}
          onClick={() => onOpacityChange(index)}
        >
          <span style={{ backgroundColor: color, opacity: level.value }} />
        </button>
      ))}
    </div>
  );
}
