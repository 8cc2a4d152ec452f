// The host's text index of the open document: page text stored once, searched in the host.
//
// textIndex.open {path, pageCount, foldVersion} -> {index, stored}: the index of the file as it
// is on disk now (a changed file starts empty), and the pages already stored.
// textIndex.store {index, pages: [[page, text], ...]} -> null
// textIndex.search {index, query} -> {matches: [[page, count], ...]} for every stored page
// holding the (folded) query, in page order. Calls are answered in the order they were made.
import { invoke } from "./bridge";

export interface OpenedTextIndex {
  index: number;
  stored: number[];
}

export const textIndex = {
  open(path: string, pageCount: number, foldVersion: number): Promise<OpenedTextIndex> {
    return invoke("textIndex", "open", { path, pageCount, foldVersion });
  },
  store(index: number, pages: Array<[number, string]>): Promise<null> {
    return invoke("textIndex", "store", { index, pages });
  },
  async search(index: number, query: string): Promise<Array<[number, number]>> {
    const answer = await invoke<{ matches: Array<[number, number]> }>("textIndex", "search", { index, query });
    return answer.matches;
  },
};

export type TextIndexHost = typeof textIndex;
