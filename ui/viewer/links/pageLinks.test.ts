import { describe, expect, it } from "vitest";
import { isHandedAddress, linkAt, readPageLinks } from "./pageLinks";

// A 600 × 800 page whose viewport flips y: PDF (x, y) → (x, 800 − y).
function page(annotations: object[]) {
  return {
    getAnnotations: async () => annotations,
    getViewport: () => ({
      width: 600,
      height: 800,
      convertToViewportPoint: (x: number, y: number) => [x, 800 - y],
    }),
  } as unknown as Parameters<typeof readPageLinks>[0];
}

const link = (extra: object, rect = [60, 700, 300, 780]) => ({ subtype: "Link", rect, ...extra });

describe("readPageLinks", () => {
  it("places each link in fractions of the page, top-left origin", async () => {
    const [first] = await readPageLinks(page([link({ dest: "intro" })]));
    expect(first!.rect.x).toBeCloseTo(0.1);
    expect(first!.rect.y).toBeCloseTo(0.025);
    expect(first!.rect.width).toBeCloseTo(0.4);
    expect(first!.rect.height).toBeCloseTo(0.1);
    expect(first!.target).toEqual({ kind: "destination", destination: "intro" });
  });

  it.each([
    ["a web address", { url: "https://example.org/a?b=1" }, { kind: "address", url: "https://example.org/a?b=1" }],
    ["a mail address", { url: "mailto:ada@example.org" }, { kind: "address", url: "mailto:ada@example.org" }],
    ["an explicit destination", { dest: [{ num: 4, gen: 0 }, { name: "Fit" }] }, { kind: "destination", destination: [{ num: 4, gen: 0 }, { name: "Fit" }] }],
    ["a named page action", { action: "NextPage" }, { kind: "action", action: "NextPage" }],
  ])("reads %s", async (_, extra, target) => {
    expect((await readPageLinks(page([link(extra)])))[0]?.target).toEqual(target);
  });

  it.each([
    ["a local file", link({ url: "file:///etc/passwd" })],
    ["a script", link({ url: "javascript:alert(1)" })],
    ["an action Kest does not take", link({ action: "Print" })],
    ["a link leading nowhere", link({})],
    ["another kind of annotation", { subtype: "Text", rect: [0, 0, 10, 10], dest: "x" }],
    ["a link without area", link({ dest: "x" }, [10, 10, 10, 50])],
    ["a link without a rectangle", { subtype: "Link", dest: "x" }],
  ])("leaves out %s", async (_, annotation) => {
    expect(await readPageLinks(page([annotation]))).toEqual([]);
  });
});

describe("isHandedAddress", () => {
  it.each([
    ["http://a.example", true],
    ["HTTPS://A.EXAMPLE", true],
    ["mailto:x@y", true],
    ["ftp://a.example", false],
    ["kest://app/index.html", false],
    ["data:text/html,hi", false],
  ])("%s: %s", (url, handed) => {
    expect(isHandedAddress(url)).toBe(handed);
  });
});

describe("linkAt", () => {
  const links = [
    { rect: { x: 0, y: 0, width: 0.5, height: 0.5 }, target: { kind: "action" as const, action: "NextPage" as const } },
    { rect: { x: 0.4, y: 0.4, width: 0.2, height: 0.2 }, target: { kind: "action" as const, action: "PrevPage" as const } },
  ];
  it.each([
    [0.1, 0.1, "NextPage"],
    [0.45, 0.45, "PrevPage"],
    [0.55, 0.55, "PrevPage"],
    [0.9, 0.9, null],
  ])("at (%s, %s) finds %s", (x, y, action) => {
    const found = linkAt(links, x, y);
    expect(found ? (found.target as { action: string }).action : null).toBe(action);
  });
});
