import { describe, expect, it, vi } from "vitest";
import type { TextIndexHost } from "../../host/textIndex";
import { lineEnd, type TextPiece } from "./foldText";
import type { PageTextSource } from "./pageText";
import { TextIndexer } from "./textIndexer";

/** A host that keeps what it is sent; `stored` pages it had from an earlier run. */
function fakeHost(stored: number[] = [], failOpen = false) {
  const pages = new Map<number, string>();
  const host = {
    open: vi.fn(async () => {
      if (failOpen) throw new Error("forbidden path: /x.pdf");
      return { index: 7, stored };
    }),
    store: vi.fn(async (_index: number, batch: Array<[number, string]>) => {
      for (const [page, text] of batch) pages.set(page, text);
      return null;
    }),
    search: vi.fn(async () => []),
  } satisfies TextIndexHost;
  return { host, pages };
}

function fakeSource(texts: Record<number, TextPiece[]>) {
  const asked: number[] = [];
  const source: PageTextSource = {
    pageText: async (page) => {
      asked.push(page);
      return texts[page] ?? [];
    },
    release: vi.fn(),
  };
  return { source, asked };
}

const settle = async (indexer: TextIndexer) => {
  for (let i = 0; i < 100 && !indexer.complete; i++) await new Promise((r) => setTimeout(r, 0));
};

describe("TextIndexer", () => {
  it("extracts, folds and stores only the pages the host lacks, then releases its document", async () => {
    const { host, pages } = fakeHost([2]);
    const { source, asked } = fakeSource({ 1: ["The Hyphen-", lineEnd, "ation"], 3: ["Café"] });
    const indexer = new TextIndexer(host, () => source, "/x.pdf", 3);
    indexer.start();
    await settle(indexer);
    expect(asked.sort()).toEqual([1, 3]);
    expect([...pages]).toEqual([
      [1, "the hyphenation"],
      [3, "cafe"],
    ]);
    expect(source.release).toHaveBeenCalled();
  });

  it("extracts from a prioritised page on, wrapping round", async () => {
    const { host } = fakeHost();
    const { source, asked } = fakeSource({});
    const indexer = new TextIndexer(host, () => source, "/x.pdf", 10);
    indexer.prioritize(8);
    indexer.start();
    await settle(indexer);
    expect(asked).toEqual([8, 9, 10, 1, 2, 3, 4, 5, 6, 7]);
  });

  it("opens no document at all when every page is stored", async () => {
    const { host } = fakeHost([1, 2]);
    const open = vi.fn();
    const indexer = new TextIndexer(host, open, "/x.pdf", 2);
    indexer.start();
    await settle(indexer);
    expect(indexer.complete).toBe(true);
    expect(open).not.toHaveBeenCalled();
  });

  it("keeps the text in memory for searches when the host cannot store it", async () => {
    const { host } = fakeHost([], true);
    const { source } = fakeSource({ 1: ["one"], 2: ["two"] });
    const indexer = new TextIndexer(host, () => source, "/x.pdf", 2);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    indexer.start();
    await settle(indexer);
    const snapshot = indexer.snapshot();
    expect(snapshot.index).toBeNull();
    expect([...snapshot.waiting]).toEqual([
      [1, "one"],
      [2, "two"],
    ]);
    expect(host.store).not.toHaveBeenCalled();
  });
});
