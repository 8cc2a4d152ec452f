// The tools and the fixed style tables every new mark takes its colour, width and opacity from.

export type ToolMode = "highlight" | "draw" | "region" | "erase";

export interface PaletteEntry {
  name: string;
  value: string;
}

export interface BrushSize {
  label: string;
  width: number; // fraction of the page width
}

export interface OpacityLevel {
  label: string;
  value: number;
}

/** Always shown in the toolbar; the digit keys 1 to 6 pick entries 0 to 5. */
export const mutedPalette: readonly PaletteEntry[] = [
  { name: "Amber", value: "#E8A547" },
  { name: "Olive", value: "#8B9A4F" },
  { name: "Rose", value: "#C97B7B" },
  { name: "Sage", value: "#9DAA8C" },
  { name: "Slate", value: "#7B9AA8" },
  { name: "Lavender", value: "#9A8BAA" },
];

export const brightPalette: readonly PaletteEntry[] = [
  { name: "Yellow", value: "#FFEB3B" },
  { name: "Green", value: "#69F0AE" },
  { name: "Red", value: "#FF5252" },
  { name: "Blue", value: "#40C4FF" },
  { name: "Purple", value: "#B388FF" },
  { name: "Pink", value: "#FF80AB" },
];

export const brushSizes: readonly BrushSize[] = [
  { label: "S", width: 0.0014 },
  { label: "M", width: 0.0028 },
  { label: "L", width: 0.0055 },
  { label: "XL", width: 0.011 },
];

export const opacityLevels: readonly OpacityLevel[] = [
  { label: "F", value: 0.25 },
  { label: "L", value: 0.5 },
  { label: "M", value: 0.7 },
  { label: "H", value: 0.92 },
];

export const defaultTool: ToolMode = "highlight";
export const defaultColor = mutedPalette[0]!.value;
export const defaultBrushIndex = 1;
export const defaultOpacityIndex = 1;
