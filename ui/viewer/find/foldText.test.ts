import { describe, expect, it } from "vitest";
import { foldPieces, foldQuery, lineEnd, matchStarts, type TextPiece } from "./foldText";

describe("foldPieces", () => {
  it.each<[string, TextPiece[], string]>([
    ["case", ["The QUICK Fox"], "the quick fox"],
    ["diacritics", ["Café naïve Ångström"], "cafe naive angstrom"],
    ["ligatures and compatibility forms", ["ﬁnal ﬂow ①"], "final flow 1"],
    ["white space runs, any kind", ["a \t\u00a0 b\u2003c"], "a b c"],
    ["no space at either end", ["  lead", lineEnd, "trail  ", lineEnd], "lead trail"],
    ["a line end between words", ["quick", lineEnd, "brown"], "quick brown"],
    ["a hyphenated word at a line end", ["the hyphen-", lineEnd, "ation works"], "the hyphenation works"],
    ["a hyphen and a space before the line end", ["hyphen- ", lineEnd, "ation"], "hyphenation"],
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
    expect(text).toBe("ca va, hyphenation");
    const at = text.indexOf("hyphenation");
    const last = at + "hyphenation".length - 1;
    expect([map!.piece[at], map!.start[at]]).toEqual([0, 7]);
    expect([map!.piece[last], map!.end[last]]).toEqual([2, 5]);
    // "Ç" folds to one unit that still covers the whole original character.
    expect([map!.start[0], map!.end[0]]).toEqual([0, 1]);
    expect(map!.piece.length).toBe(text.length);
  });
});

describe("matching", () => {
  it.each<[string, string, string, number[]]>([
    ["case and accents", "Résumé of the RESUME", "resume", [0, 14]],
    ["white space in the query", "fox   jumps", "fox \n jumps", [0]],
    ["never overlapping", "aaaa", "aa", [0, 2]],
    ["an empty query", "anything", "   ", []],
  ])("%s", (_, text, query, starts) => {
    expect(matchStarts(foldPieces([text]).text, foldQuery(query))).toEqual(starts);
  });
});
