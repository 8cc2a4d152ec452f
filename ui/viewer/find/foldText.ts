// Text folded for matching: case, diacritics and compatibility forms dropped, white space runs
// made one space, and a word hyphenated at a line end joined again. A page's stored text and
// the query are folded alike, so that finding is a plain substring scan, in the host or here.
import { isWhitespaceUnit } from "../highlight/whitespace";

/**
 * Stored text is tagged with this; a change to the rules below must raise it, so that text
 * folded the old way is extracted again.
 */
export const foldVersion = 1;

/** A page's text in content order: the text of a run, or the end of a line. */
export type TextPiece = string | typeof lineEnd;
export const lineEnd = null;

/** Where each code unit of folded text came from: piece index and [start, end) in that piece. */
export interface FoldMap {
  piece: number[];
  start: number[];
  end: number[];
}

export interface Folded {
  text: string;
  map: FoldMap | null;
}

const isHyphen = (unit: number) => unit === 0x2d || unit === 0x2010;
const softHyphen = 0xad;
const letter = /\p{L}/u;
const digit = /\p{Nd}/u;
const dropped = /[\p{M}\p{Cf}]/gu;

// A non-ASCII character's folded form; a page repeats few distinct ones.
const foldedChars = new Map<string, string>();
function foldChar(char: string): string {
  let folded = foldedChars.get(char);
  if (folded === undefined) {
    // Compatibility forms may decompose to capitals ("𝐀" is "A"), so case goes after them.
    folded = char.normalize("NFKD").toLowerCase().normalize("NFKD").replace(dropped, "");
    foldedChars.set(char, folded);
  }
  return folded;
}

/** Folds `pieces`; with `mapped`, also records where every folded unit came from. */
export function foldPieces(pieces: readonly TextPiece[], mapped = false): Folded {
  let text = "";
  const map: FoldMap | null = mapped ? { piece: [], start: [], end: [] } : null;
  let spacePending = false;
  // A soft hyphen is invisible inside a line; at a line end it joins the word like a hyphen.
  let softHyphenLast = false;

  const emit = (units: string, piece: number, start: number, end: number) => {
    if (spacePending && text.length > 0) {
      text += " ";
      map?.piece.push(piece);
      map?.start.push(start);
      map?.end.push(start);
    }
    spacePending = false;
    softHyphenLast = false;
    text += units;
    if (map) {
      for (let i = 0; i < units.length; i++) {
        map.piece.push(piece);
        map.start.push(start);
        map.end.push(end);
      }
    }
  };

  const endLine = () => {
    const last = text.length - 1;
    if (softHyphenLast) {
      // "hyphen\u00AD" + line end + "ation": nothing was emitted for the soft hyphen.
      spacePending = false;
    } else if (last >= 1 && isHyphen(text.charCodeAt(last))) {
      const before = text[last - 1]!;
      if (letter.test(before)) {
        // "hyphen-" + line end + "ation" reads "hyphenation".
        text = text.slice(0, last);
        map?.piece.pop();
        map?.start.pop();
        map?.end.pop();
        spacePending = false;
      } else if (digit.test(before)) {
        // "1990-" + line end + "2000" keeps its dash but no space.
        spacePending = false;
      } else spacePending = true;
    } else spacePending = true;
    softHyphenLast = false;
  };

  pieces.forEach((piece, index) => {
    if (piece === lineEnd) return endLine();
    for (let offset = 0; offset < piece.length; ) {
      const unit = piece.charCodeAt(offset);
      if (unit < 0x80) {
        if (isWhitespaceUnit(unit)) {
          spacePending = true;
          softHyphenLast = false;
        } else emit(unit >= 0x41 && unit <= 0x5a ? String.fromCharCode(unit + 32) : piece[offset]!, index, offset, offset + 1);
        offset += 1;
        continue;
      }
      const char = String.fromCodePoint(piece.codePointAt(offset)!);
      const end = offset + char.length;
      if (isWhitespaceUnit(unit)) {
        spacePending = true;
        softHyphenLast = false;
      } else if (unit === softHyphen) softHyphenLast = true;
      else {
        // A compatibility form may bring spaces of its own ("¨" is a space and a diaeresis).
        for (const part of foldChar(char).split(/(\s+)/)) {
          if (part === "") continue;
          if (/^\s/.test(part)) spacePending = true;
          else emit(part, index, offset, end);
        }
      }
      offset = end;
    }
  });
  return { text, map };
}

/** The query as it is matched: folded like page text, with no space at either end. */
export function foldQuery(query: string): string {
  return foldPieces([query]).text;
}

/** Start offsets of `query` in `text`, leftmost first, never overlapping (as the host counts them). */
export function matchStarts(text: string, query: string): number[] {
  const starts: number[] = [];
  if (query === "") return starts;
  for (let at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + query.length)) starts.push(at);
  return starts;
}
