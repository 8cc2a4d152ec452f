import { describe, expect, it } from "vitest";
import { linkify, type NoteRun } from "./linkify";

const text = (value: string): NoteRun => ({ type: "text", text: value });
const link = (url: string): NoteRun => ({ type: "link", href: url, label: url });

describe("linkify", () => {
  it.each<[string, string, NoteRun[]]>([
    ["empty text gives no runs", "", []],
    ["text without links is one plain run", "just a thought\non two lines", [text("just a thought\non two lines")]],
    ["a full stop after a URL belongs to the link", "see https://example.org/a.", [text("see "), link("https://example.org/a.")]],
    ["brackets and quotes after a URL belong to it", '(http://x.io/p)"', [text("("), link('http://x.io/p)"')]],
    ["a URL ends before <", "https://a.b/c<d>", [link("https://a.b/c"), text("<d>")]],
    ["a capital scheme stays plain", "HTTP://EXAMPLE.ORG and Https://x.y", [text("HTTP://EXAMPLE.ORG and Https://x.y")]],
    ["a scheme with nothing after it is no link", "http:// alone", [text("http:// alone")]],
    ["neighbouring links leave no empty run between them", "http://a\thttps://b", [link("http://a"), text("\t"), link("https://b")]],
    ["links at both ends leave no empty plain run", "http://a", [link("http://a")]],
    ["any Unicode white space ends a link", "https://a.b\u00a0x https://c.d\u2003y", [
      link("https://a.b"), text("\u00a0x "), link("https://c.d"), text("\u2003y"),
    ]],
    ["non-ASCII characters stay in the link", "https://wiki.org/Zürich!", [link("https://wiki.org/Zürich!")]],
    ["a scheme inside a word still starts a link", "xhttps://a.b", [text("x"), link("https://a.b")]],
  ])("%s", (_, input, runs) => {
    expect(linkify(input)).toEqual(runs);
  });
});
