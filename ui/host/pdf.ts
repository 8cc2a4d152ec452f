// The annotated PDF writer in the host. The document goes to the host and the
// annotated copy comes back by descriptor, through `__kestBulk` as for file
// reads and writes; only the marks travel as JSON.
//
// pdf.annotate {input, output, marks, form}: the host takes the bytes stored
// under the transfer key `input`, paints `marks` (the fields below of each
// record, in list order) into a copy, or with form "annotations" adds them as
// standard PDF annotations, stores the new document under `output` and
// answers {size}. It fails with an error text for an encrypted or unreadable
// document and for malformed marks.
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

/** A new document with `marks` painted into its pages; `data` itself is not changed. */
export function annotatePdf(data: Uint8Array, marks: PdfMark[]): Promise<Uint8Array>;
/** A new document with `marks` in the chosen form; `data` itself is not changed. */
export function annotatePdf(data: Uint8Array, marks: PdfAnnotationMark[], form: MarksForm): Promise<Uint8Array>;
export async function annotatePdf(
  data: Uint8Array,
  marks: PdfMark[] | PdfAnnotationMark[],
  form: MarksForm = "painted",
): Promise<Uint8Array> {
  const store = bulkStore();
  const input = transferKey();
  const output = transferKey();
  store.set(input, data);
  try {
    const sent =
      form === "annotations" ? (marks as PdfAnnotationMark[]).map(annotationFields) : marks.map(paintedFields);
    await invoke("pdf", "annotate", { input, output, marks: sent, form });
    const buffer = store.get(output);
    if (!(buffer instanceof ArrayBuffer)) throw new Error("no annotated document arrived");
    return new Uint8Array(buffer);
  } finally {
    store.delete(input);
    store.delete(output);
  }
}
