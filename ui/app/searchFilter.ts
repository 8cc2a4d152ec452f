// Narrows the marks to those whose note or marked text contains the search text.
import type { Annotation } from "../store";

/** Only white space typed means no search. */
export function isFilteringQuery(query: string): boolean {
  return query.trim() !== "";
}

// The query is not trimmed: a trailing space is part of what the user looks for.
// toLowerCase is the locale-independent Unicode default mapping.
export function filterAnnotations(annotations: Annotation[], query: string): Annotation[] {
  if (!isFilteringQuery(query)) return annotations;
  const wanted = query.toLowerCase();
  return annotations.filter(
    (a) =>
      a.note.toLowerCase().includes(wanted) ||
      (a.selectedText !== undefined && a.selectedText.toLowerCase().includes(wanted)),
  );
}
