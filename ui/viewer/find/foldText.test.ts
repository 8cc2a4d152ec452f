import { describe, expect, it } from "vitest";
import { foldPieces, foldQuery, lineEnd, matchSpans, type TextPiece } from "./foldText";

describe("foldPieces", () => {
  it.each<[string, TextPiece[], string]>([
    ["case", ["The QUICK Fox"], "the quick fox"],
    ["diacritics", ["Café naïve Ångström"], "cafe naive angstrom"],
    ["ligatures and compatibility forms", ["ﬁnal ﬂow ①"], "final flow 1"],
    ["white space runs, any kind", ["a \t\u00a0 b\u2003c"], "a b c"],
    ["no space at either end", ["  lead", lineEnd, "trail  ", lineEnd], "lead trail"],
    ["a line end between words", ["quick", lineEnd, "brown"], "quick brown"],
    ["a hyphenated word at a line end", ["the hyphen-", lineEnd, "ation works"], "the hyphen\u00adation works"],
    ["a hyphen and a space before the line end", ["hyphen- ", lineEnd, "ation"], "hyphen\u00adation"],
    ["a soft hyphen at a line end", ["hyphen\u00ad", lineEnd, "ation"], "hyphenation"],
    ["a soft hyphen inside a line", ["hy\u00adphen"], "hyphen"],
    ["a dash between numbers keeps the dash", ["1990-", lineEnd, "2000"], "1990-2000"],
    ["a dash after a space stays a dash", ["a -", lineEnd, "b"], "a - b"],
    ["a hyphen inside a line stays", ["well-known"], "well-known"],
    ["runs on one line join as they are", ["jum", "ps"], "jumps"],
    ["empty line ends", [lineEnd, lineEnd, "x"], "x"],
    ["a spacing diaeresis is only a space", ["a\u00a8b"], "a b"],
    ["astral characters survive", ["𝐀bc"], "abc"],
  ])("folds %s", (_, pieces, folded) => {
    expect(foldPieces(pieces).text).toBe(folded);
  });

  it("maps every folded unit back to its piece and offsets", () => {
    const pieces: TextPiece[] = ["Ça va, hyphen-", lineEnd, "ation"];
    const { text, map } = foldPieces(pieces, true);
    expect(text).toBe("ca va, hyphen\u00adation");
    const at = text.indexOf("hyphen");
    const last = text.length - 1;
    expect([map!.piece[at], map!.start[at]]).toEqual([0, 7]);
    expect([map!.piece[last], map!.end[last]]).toEqual([2, 5]);
    // The line-end mark stands on the hyphen it replaces.
    const mark = text.indexOf("\u00ad");
    expect([map!.piece[mark], map!.start[mark], map!.end[mark]]).toEqual([0, 13, 14]);
    // "Ç" folds to one unit that still covers the whole original character.
    expect([map!.start[0], map!.end[0]]).toEqual([0, 1]);
    expect(map!.piece.length).toBe(text.length);
  });
});

describe("matching", () => {
  it.each<[string, TextPiece[], string, Array<[number, number]>]>([
    ["case and accents", ["Résumé of the RESUME"], "resume", [[0, 6], [14, 20]]],
    ["white space in the query", ["fox   jumps"], "fox \n jumps", [[0, 9]]],
    ["never overlapping", ["aaaa"], "aa", [[0, 2], [2, 4]]],
    ["an empty query", ["anything"], "   ", []],
    ["a line-end hyphenation without the hyphen", ["hyphen-", lineEnd, "ation"], "Hyphenation", [[0, 12]]],
    ["a line-end hyphenation with the hyphen", ["hyphen-", lineEnd, "ation"], "hyphen-ation", [[0, 12]]],
    ["a compound split at its hyphen", ["a well-", lineEnd, "known fox"], "well-known fox", [[2, 16]]],
    ["never from the mark it skips", ["hyphen-", lineEnd, "ation"], "ation", [[7, 12]]],
    ["a hyphen inside a line is a real one", ["a well-known word"], "wellknown", []],
  ])("%s", (_, pieces, query, spans) => {
    expect(matchSpans(foldPieces(pieces).text, foldQuery(query))).toEqual(spans);
  });
});
