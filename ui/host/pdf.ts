// The annotated PDF writer in the host. The document goes to the host and the
// annotated copy comes back by descriptor, through `__kestBulk` as for file
// reads and writes; only the marks travel as JSON.
//
// pdf.annotate {input, output, marks, form}: the host takes the bytes stored
// under the transfer key `input`, paints `marks` (the fields below of each
// record, in list order) into a copy, or with form "annotations" adds them as
// standard PDF annotations, stores the new document under `output` and
// answers {size}. `replaced` names the document's own annotations (as the
// engine names them, "12R") that became marks: the copy leaves them out. It
// fails with an error text for an encrypted or unreadable document and for
// malformed marks.
//
// pdf.annotationNames {input}: the /NM of the document's annotations, read by
// the writer's process, as {engine id: name}.
import type { Annotation } from "../store/annotation";
import { invoke } from "./bridge";
import { bulkStore, transferKey } from "./bulk";

/** What the writer reads of a mark to paint it: its note and quoted text stay in the page. */
export type PdfMark = Pick<Annotation, "page" | "type" | "color" | "opacity" | "rects" | "stroke" | "region">;

/** What an annotation carries besides: its id, note and times travel with the file. */
export type PdfAnnotationMark = PdfMark & Pick<Annotation, "id" | "note" | "createdAt" | "updatedAt">;

/** Marks drawn into the pages' content, or written as standard annotations other readers can edit. */
export type MarksForm = "painted" | "annotations";

function paintedFields({ page, type, color, opacity, rects, stroke, region }: PdfMark): PdfMark {
  return { page, type, color, opacity, rects, stroke, region };
}

function annotationFields(mark: PdfAnnotationMark): PdfAnnotationMark {
  const { id, note, createdAt, updatedAt } = mark;
  return { ...paintedFields(mark), id, note, createdAt, updatedAt };
}

/**
 * A new document with `marks` painted into its pages, without the document's
 * own annotations named in `replaced`; `data` itself is not changed.
 */
export function annotatePdf(data: Uint8Array, marks: PdfMark[], form?: "painted", replaced?: readonly string[]): Promise<Uint8Array>;
/** The same with `marks` in the chosen form. */
export function annotatePdf(
  data: Uint8Array,
  marks: PdfAnnotationMark[],
  form: MarksForm,
  replaced?: readonly string[],
): Promise<Uint8Array>;
export async function annotatePdf(
  data: Uint8Array,
  marks: PdfMark[] | PdfAnnotationMark[],
  form: MarksForm = "painted",
  replaced: readonly string[] = [],
): Promise<Uint8Array> {
  const store = bulkStore();
  const input = transferKey();
  const output = transferKey();
  store.set(input, data);
  try {
    const sent =
      form === "annotations" ? (marks as PdfAnnotationMark[]).map(annotationFields) : marks.map(paintedFields);
    await invoke("pdf", "annotate", { input, output, marks: sent, form, replaced });
    const buffer = store.get(output);
    if (!(buffer instanceof ArrayBuffer)) throw new Error("no annotated document arrived");
    return new Uint8Array(buffer);
  } finally {
    store.delete(input);
    store.delete(output);
  }
}

/** The /NM of the document's annotations by the engine's id ("12R"), read in the host's PDF process. */
export async function readAnnotationNames(data: Uint8Array): Promise<Map<string, string>> {
  const store = bulkStore();
  const input = transferKey();
  store.set(input, data);
  try {
    const names = await invoke<Record<string, string>>("pdf", "annotationNames", { input });
    return new Map(Object.entries(names));
  } finally {
    store.delete(input);
  }
}
