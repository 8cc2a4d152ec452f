import { describe, expect, it } from "vitest";
import { isWhitespaceUnit, trimWhitespace, wordBoundsAt } from "./whitespace";

const separators = [
  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0xa0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
  0x2006, 0x2007, 0x2008, 0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000, 0xfeff,
];
// Close neighbours of the set, and characters that other definitions of
// whitespace include: all of them belong to words here.
const wordCharacters = [0x08, 0x0e, 0x1f, 0x21, 0x85, 0x9f, 0xa1, 0x180e, 0x1fff, 0x200b, 0x200c, 0x200d, 0x2027, 0x202a, 0x2060, 0x3001, 0xfefe, 0xff0c, 0x2c, 0x2e];

const hex = (unit: number) => `U+${unit.toString(16).toUpperCase().padStart(4, "0")}`;

describe("isWhitespaceUnit", () => {
  it.each(separators.map((u) => [hex(u), u]))("%s separates words", (_, unit) => {
    expect(isWhitespaceUnit(unit as number)).toBe(true);
  });

  it.each(wordCharacters.map((u) => [hex(u), u]))("%s belongs to words", (_, unit) => {
    expect(isWhitespaceUnit(unit as number)).toBe(false);
  });
});

describe("wordBoundsAt", () => {
  it.each(separators.map((u) => [hex(u), String.fromCharCode(u)]))(
    "splits words at %s",
    (_, space) => {
      const text = `alpha${space}beta`;
      expect(wordBoundsAt(text, 2)).toEqual([0, 5]);
      expect(wordBoundsAt(text, 7)).toEqual([6, 10]);
    },
  );

  it.each([
    ["caret inside a word", "one two three", 5, [4, 7]],
    ["caret right after a word's last character", "one two", 3, [0, 3]],
    ["caret right before a word's first character", "one two", 4, [4, 7]],
    ["caret at the start of the text", "one", 0, [0, 3]],
    ["caret at the end of the text", "one", 3, [0, 3]],
    ["punctuation belongs to the word", "word, next", 1, [0, 5]],
    ["whitespace on both sides", "one  two", 4, null],
    ["only whitespace", "\u00a0\u3000", 1, null],
    ["empty text", "", 0, null],
    ["a surrogate pair stays whole", "a \u{1d400}\u{1d401} b", 3, [2, 6]],
    ["a zero-width space joins", "ab\u200bcd ef", 1, [0, 5]],
  ] as const)("%s", (_, text, offset, expected) => {
    expect(wordBoundsAt(text, offset)).toEqual(expected);
  });
});

describe("trimWhitespace", () => {
  it.each([
    ["  word, next\n", "word, next"],
    ["\ufeff\u2003 inner  space \u00a0", "inner  space"],
    ["\u200bword\u200b", "\u200bword\u200b"],
    [" \t\n\u3000", ""],
    ["", ""],
  ])("%j becomes %j", (text, expected) => {
    expect(trimWhitespace(text)).toBe(expected);
  });
});
