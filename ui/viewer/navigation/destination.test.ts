import { describe, expect, it, vi } from "vitest";
import { resolveDestination, type DestinationSource } from "./destination";

// Three letter-size pages whose objects are 10 0 R, 20 0 R and 30 0 R; the viewport turns y up into y down.
function source(named: Record<string, unknown[]> = {}, cached = true) {
  const getPageIndex = vi.fn(async ({ num }: { num: number }) => {
    if (num % 10 !== 0 || num > 30) throw new Error("Invalid pageIndex request.");
    return num / 10 - 1;
  });
  const doc = {
    numPages: 3,
    getDestination: async (name: string) => named[name] ?? null,
    getPageIndex,
    cachedPageNumber: ({ num }: { num: number }) => (cached && num % 10 === 0 && num <= 30 ? num / 10 : null),
    getPage: async () => ({
      getViewport: () => ({ height: 792, convertToViewportPoint: (x: number, y: number) => [x, 792 - y] }),
    }),
  };
  return { doc: doc as unknown as DestinationSource, getPageIndex };
}

const ref = (num: number) => ({ num, gen: 0 });

describe("resolveDestination", () => {
  it.each([
    ["XYZ with a top", [ref(20), { name: "XYZ" }, 72, 594, 0], { page: 2, y: 0.25 }],
    ["XYZ without a top", [ref(20), { name: "XYZ" }, null, null, null], { page: 2, y: null }],
    ["FitH", [ref(30), { name: "FitH" }, 396], { page: 3, y: 0.5 }],
    ["FitR takes its top edge", [ref(10), { name: "FitR" }, 0, 0, 100, 792], { page: 1, y: 0 }],
    ["Fit shows the whole page", [ref(10), { name: "Fit" }], { page: 1, y: null }],
    ["a top above the page is clamped", [ref(10), { name: "XYZ" }, 0, 900, 0], { page: 1, y: 0 }],
    ["a page index in place of the page", [2, { name: "Fit" }], { page: 3, y: null }],
  ])("%s", async (_, destination, expected) => {
    expect(await resolveDestination(source().doc, destination)).toEqual(expected);
  });

  it("looks a named destination up in the document", async () => {
    const { doc } = source({ "chapter.2": [ref(20), { name: "FitH" }, 792] });
    expect(await resolveDestination(doc, "chapter.2")).toEqual({ page: 2, y: 0 });
    expect(await resolveDestination(doc, "missing")).toBeNull();
  });

  it("asks the engine for a page it has not met yet", async () => {
    const { doc, getPageIndex } = source({}, false);
    expect(await resolveDestination(doc, [ref(30), { name: "Fit" }])).toEqual({ page: 3, y: null });
    expect(getPageIndex).toHaveBeenCalledOnce();
  });

  it.each([
    ["an empty array", []],
    ["a page beyond the document", [7, { name: "Fit" }]],
    ["no page at all", [null, { name: "Fit" }]],
  ])("points nowhere for %s", async (_, destination) => {
    expect(await resolveDestination(source().doc, destination)).toBeNull();
  });
});
