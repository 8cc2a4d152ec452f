// One file's marks in the order the store lists them (page, then creation time), changed one stored mark at a time.
import type { Annotation } from "./annotation";

/** How the list statement orders two marks: by page, then by the creation time's text. */
function compareListed(a: Annotation, b: Annotation): number {
  if (a.page !== b.page) return a.page < b.page ? -1 : 1;
  if (a.createdAt === b.createdAt) return 0;
  return a.createdAt < b.createdAt ? -1 : 1;
}

/** Where `mark` goes among `list`: after every mark it does not come before, as a newly stored row would. */
function placeOf(list: readonly Annotation[], mark: Annotation): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (compareListed(list[middle]!, mark) <= 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * `list` with `mark` as stored: a mark of the same id is replaced where it
 * stands while its page and creation time still fit there (a note changed),
 * else the mark moves to, or is added at, its place in the order.
 */
export function withStoredMark(list: readonly Annotation[], mark: Annotation): Annotation[] {
  const index = list.findIndex((listed) => listed.id === mark.id);
  if (index >= 0) {
    const before = list[index - 1];
    const after = list[index + 1];
    if ((!before || compareListed(before, mark) <= 0) && (!after || compareListed(mark, after) <= 0)) {
      const next = list.slice();
      next[index] = mark;
      return next;
    }
  }
  const rest = index >= 0 ? [...list.slice(0, index), ...list.slice(index + 1)] : list.slice();
  rest.splice(placeOf(rest, mark), 0, mark);
  return rest;
}

/** `list` without the mark of this id; `list` itself when it holds none. */
export function withoutMark(list: Annotation[], id: string): Annotation[] {
  const index = list.findIndex((listed) => listed.id === id);
  return index < 0 ? list : [...list.slice(0, index), ...list.slice(index + 1)];
}
