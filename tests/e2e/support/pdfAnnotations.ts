// The annotations of an exported PDF as qpdf reads the file: what other readers will find in it.
import { execFileSync } from "node:child_process";

export interface PdfAnnotation {
  page: number;
  subtype: string;
  nm?: string;
  contents?: string;
}

/** qpdf's JSON strings: "u:" text, or "b:" hexadecimal bytes (UTF-16BE behind its byte-order mark). */
function pdfText(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  if (value.startsWith("u:")) return value.slice(2);
  const bytes = Buffer.from(value.slice(2), "hex");
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return bytes.subarray(2).swap16().toString("utf16le");
  return bytes.toString("latin1");
}

/** Every annotation of every page, as qpdf reads the file. */
export function annotationsOf(pdf: string): PdfAnnotation[] {
  const json = JSON.parse(execFileSync("qpdf", ["--json", "--json-key=pages", "--json-key=qpdf", pdf], { encoding: "utf8" }));
  const objects = json.qpdf[1] as Record<string, { value: Record<string, unknown> }>;
  const resolve = (value: unknown): unknown => (typeof value === "string" && / R$/.test(value) ? objects[`obj:${value}`]?.value : value);
  return (json.pages as { object: string }[]).flatMap((page, index) => {
    const annots = (resolve(objects[`obj:${page.object}`]!.value["/Annots"]) ?? []) as unknown[];
    return annots.map((ref) => {
      const annot = resolve(ref) as Record<string, unknown>;
      return { page: index + 1, subtype: annot["/Subtype"] as string, nm: pdfText(annot["/NM"]), contents: pdfText(annot["/Contents"]) };
    });
  });
}
