// The host's text index of the open document: the host extracts every page's text once (in its
// own extractor process), keeps it in the database, and searches it.
//
// textIndex.open {path, pageCount} -> {index, complete}: the index of the file's content; the
// host starts extracting the pages it lacks.
// textIndex.search {index, query, from, after, waited} -> {matches, pages, next, complete}: the
// pages that got their text since the `after`-th one (all with text for 0) as [first, last] runs,
// [page, count] for those holding the (folded) query, and the `after` of the next call; when no
// page has come since, the answer waits for the next ones. Pages from `from` on are extracted
// first, and while `waited` (the reader waits for a match to go to) at the normal priority.
import { invoke } from "./bridge";

export interface OpenedTextIndex {
  index: number;
  complete: boolean;
}

export interface SearchAnswer {
  matches: Array<[number, number]>;
  pages: Array<[number, number]>;
  next: number;
  complete: boolean;
}

export const textIndex = {
  open(path: string, pageCount: number): Promise<OpenedTextIndex> {
    return invoke("textIndex", "open", { path, pageCount });
  },
  search(index: number, query: string, from: number, after: number, waited: boolean): Promise<SearchAnswer> {
    return invoke("textIndex", "search", { index, query, from, after, waited });
  },
};

export type TextIndexHost = typeof textIndex;
