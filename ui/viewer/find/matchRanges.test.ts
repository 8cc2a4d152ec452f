import { describe, expect, it } from "vitest";
import { matchRanges, wholeWords } from "./matchRanges";

/** A text layer as the engine builds it: one span per run, a line break after a line's last run. */
function textLayer(html: string): HTMLElement {
  const layer = document.createElement("div");
  layer.innerHTML = html;
  document.body.append(layer);
  return layer;
}

describe("matchRanges", () => {
  it("places matches through the runs, across runs and hyphenated line ends", () => {
    const layer = textLayer(
      '<span>Le Café </span><span>crème</span><br><span>une hyphen-</span><br><span>ation, CAFE</span><br>',
    );
    expect(matchRanges(layer, "cafe").map(String)).toEqual(["Café", "CAFE"]);
    expect(matchRanges(layer, "cafe creme").map(String)).toEqual(["Café crème"]);
    expect(matchRanges(layer, "hyphenation").map(String)).toEqual(["hyphen-ation"]);
    // A range's text has nothing for the line break between its runs.
    expect(matchRanges(layer, "creme une").map(String)).toEqual(["crèmeune"]);
  });

  it("finds nothing for an empty query or a page without text", () => {
    expect(matchRanges(textLayer("<span>words</span>"), "")).toEqual([]);
    expect(matchRanges(textLayer(""), "words")).toEqual([]);
  });

  it("widens a match to the whole words it touches, as a drag would select", () => {
    const layer = textLayer("<span>the hyphen-</span><br><span>ation works</span>");
    const [match] = matchRanges(layer, "phenat");
    expect(String(match)).toBe("phen-at");
    expect(String(wholeWords(match!))).toBe("hyphen-ation");
  });
});
