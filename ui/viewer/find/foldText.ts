// Text folded for matching: case, diacritics and compatibility forms dropped, white space runs
// made one space, and a word hyphenated at a line end joined again. The host folds the text it
// extracts by the same rules (host/services/text_extraction/text_folding.cpp, whose version
// must rise with any change here), and the query is folded alike, so that finding is a plain
// scan, in the host or here.
import { isWhitespaceUnit } from "../highlight/whitespace";

/**
 * Stands where a hyphen ended a line after a letter: it matches a hyphen of the query, or
 * nothing, so "hyphen-" + line end + "ation" is found as "hyphenation" and as "hyphen-ation".
 * A real soft hyphen is invisible and never kept, so the mark cannot come from the text itself.
 */
export const lineEndHyphen = "\u00ad";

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
        // "hyphen-" + line end + "ation" reads "hyphenation", or "well-known" split at its hyphen.
        text = text.slice(0, last) + lineEndHyphen;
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

/** Where a match of `query` starting at `start` ends in `text` (exclusive), or -1. */
function matchEnd(text: string, start: number, query: string): number {
  let at = start;
  for (let i = 0; i < query.length; ) {
    if (text[at] === lineEndHyphen) {
      if (query[i] === "-") i++;
      // A match never starts on a mark it skips.
      else if (at === start) return -1;
      at++;
      continue;
    }
    if (at >= text.length || text[at] !== query[i]) return -1;
    at++;
    i++;
  }
  return at;
}

/** [start, end) of each match of `query` in `text`, leftmost first, never overlapping (as the host counts them). */
export function matchSpans(text: string, query: string): Array<[number, number]> {
  const spans: Array<[number, number]> = [];
  if (query === "") return spans;
  const anyStart = query[0] === "-";
  for (let at = 0; at < text.length; ) {
    if (!anyStart) {
      at = text.indexOf(query[0]!, at);
      if (at < 0) break;
    }
    const end = matchEnd(text, at, query);
    if (end < 0) at++;
    else {
      spans.push([at, end]);
      at = end;
    }
  }
  return spans;
}
