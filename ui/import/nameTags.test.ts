import { describe, expect, it } from "vitest";
import { findNameTags } from "./nameTags";

const bytes = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe("findNameTags", () => {
  it("maps each annotation object to its /NM, in every way a string can be written", () => {
    const pdf = [
      "%PDF-1.7",
      "4 0 obj <</Type/Annot/Subtype/Highlight/NM(0a1b2c3d-0000-4000-8000-000000000001)>> endobj",
      "5 0 obj\n<< /Subtype /Ink /NM <3061316232633364> >>\nendobj",
      "6 2 obj <</NM (paren \\) inside (nested) ok)>> endobj",
      "7 0 obj <</NMX(not a name)/Contents(/NM inside text is no key)>> endobj",
      "8 0 obj <</Subtype/Text>> endobj",
      "trailer <</NM(outside any object)>>",
    ].join("\n");
    expect(Object.fromEntries(findNameTags(bytes(pdf)))).toEqual({
      "4R": "0a1b2c3d-0000-4000-8000-000000000001",
      "5R": "0a1b2c3d",
      "6R2": "paren ) inside (nested) ok",
    });
  });

  it("takes the last definition of an object, as an incremental update leaves it", () => {
    const pdf = "4 0 obj <</NM(first)>> endobj\n%%EOF\n4 0 obj <</NM(second)>> endobj\n%%EOF";
    expect(findNameTags(bytes(pdf)).get("4R")).toBe("second");
  });
});
