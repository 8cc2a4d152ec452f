// Style values derived from the mark colour: the drawing cursor and the text-selection colour.

// Quotes, angle brackets and backslashes in a colour taken from storage would
// end the SVG attribute or the CSS string early.
function cursorSafe(color: string): string {
  return color.replace("#", "%23").replace(/["'<>\\\n\r]/g, (c) => encodeURIComponent(c));
}

/** A pen in the mark colour as a CSS cursor value, with the crosshair as fallback. */
export function brushCursor(color: string): string {
  const svg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' fill='none'>" +
    `<path d='M3 21 L5 15 L18 2 L22 6 L9 19 L3 21 Z' fill='${cursorSafe(color)}' stroke='%232A261F' stroke-width='0.7' stroke-linejoin='round'/>` +
    "<path d='M3 21 L5 15 L9 19 L3 21 Z' fill='%232A261F' fill-opacity='0.4'/>" +
    "</svg>";
  return `url("data:image/svg+xml;utf8,${svg}") 2 22, crosshair`;
}

/** "#RRGGBB" with an opacity as a CSS rgba() value. */
export function selectionColor(color: string, opacity: number): string {
  const hex = color.replace("#", "");
  const [red, green, blue] = [0, 2, 4].map((start) => parseInt(hex.slice(start, start + 2), 16));
  return `rgba(${red}, ${green}, ${blue}, ${opacity})`;
}
