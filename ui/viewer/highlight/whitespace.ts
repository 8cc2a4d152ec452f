// The characters that separate words on a PDF page, counted in UTF-16 code units.

/** True for U+0009–U+000D, U+0020, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF. */
export function isWhitespaceUnit(unit: number): boolean {
  return (
    (unit >= 0x09 && unit <= 0x0d) ||
    unit === 0x20 ||
    unit === 0xa0 ||
    unit === 0x1680 ||
    (unit >= 0x2000 && unit <= 0x200a) ||
    unit === 0x2028 ||
    unit === 0x2029 ||
    unit === 0x202f ||
    unit === 0x205f ||
    unit === 0x3000 ||
    unit === 0xfeff
  );
}

/** `text` without word-separating characters at either end. */
export function trimWhitespace(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && isWhitespaceUnit(text.charCodeAt(start))) start++;
  while (end > start && isWhitespaceUnit(text.charCodeAt(end - 1))) end--;
  return text.slice(start, end);
}

/**
 * The word around a caret offset as [start, end) code-unit offsets, or null when
 * the caret has whitespace (or a text end) on both sides. A caret touching a
 * word's first or last character belongs to that word.
 */
export function wordBoundsAt(text: string, offset: number): [number, number] | null {
  let start = offset;
  let end = offset;
  while (start > 0 && !isWhitespaceUnit(text.charCodeAt(start - 1))) start--;
  while (end < text.length && !isWhitespaceUnit(text.charCodeAt(end))) end++;
  return start === end ? null : [start, end];
}
