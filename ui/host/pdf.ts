// The annotated PDF writer in the host. The document goes to the host and the
// annotated copy comes back by descriptor, through `__kestBulk` as for file
// reads and writes; only the marks travel as JSON.
//
// pdf.annotate {input, output, marks}: the host takes the bytes stored under
// the transfer key `input`, paints `marks` (the fields below of each record,
// in list order) into a copy, stores the new document under `output` and
// answers {size}. It fails with an error text for an encrypted or unreadable
// document and for malformed marks.
import type { Annotation } from "../store/annotation";
import { invoke } from "./bridge";
import { bulkStore, transferKey } from "./bulk";

/** What the writer reads of a mark: its notes and quoted text never leave the page. */
export type PdfMark = Pick<Annotation, "page" | "type" | "color" | "opacity" | "rects" | "stroke" | "region">;

function paintedFields({ page, type, color, opacity, rects, stroke, region }: PdfMark): PdfMark {
  return { page, type, color, opacity, rects, stroke, region };
}

/** A new document with `marks` painted into its pages; `data` itself is not changed. */
export async function annotatePdf(data: Uint8Array, marks: PdfMark[]): Promise<Uint8Array> {
  const store = bulkStore();
  const input = transferKey();
  const output = transferKey();
  store.set(input, data);
  try {
    await invoke("pdf", "annotate", { input, output, marks: marks.map(paintedFields) });
    const buffer = store.get(output);
    if (!(buffer instanceof ArrayBuffer)) throw new Error("no annotated document arrived");
    return new Uint8Array(buffer);
  } finally {
    store.delete(input);
    store.delete(output);
  }
}
