// The document arrival of a run, wired to the host, the marks' database and the PDF engine.
import { filesExist, fingerprintFile, sql } from "../host";
import { readAnnotationNames } from "../host/pdf";
import { openOriginTable } from "../import/originTable";
import { readPdfAnnotations } from "../import/readPdfAnnotations";
import { saveMarks, takenIds } from "../import/storeMarks";
import { annotationStore, newAnnotationId } from "../store";
import { loadPdfEngine, openPdf } from "../viewer/engine/pdfEngine";
import type { OpenDocument } from "../app/document";
import { DocumentArrival } from "./documentArrival";
import { openFingerprintTable } from "./fingerprintTable";

export { DocumentArrival, type ArrivalNotice, type ArrivalState } from "./documentArrival";
export { ArrivalNotices } from "./ArrivalNotices";
export { useArrivalState } from "./useArrivalState";

function isoDate(parsed: Date | null): string | null {
  return parsed && !Number.isNaN(parsed.getTime()) ? parsed.toISOString() : null;
}

async function readAnnotations(document: OpenDocument) {
  const opening = openPdf(document.data.slice());
  try {
    const pdf = await opening.promise;
    const { parsePdfDate } = await loadPdfEngine();
    let names: Promise<Map<string, string>> | undefined;
    return await readPdfAnnotations(pdf, {
      filePath: document.path,
      // Asked of the host only once an annotation is found. Without them the
      // annotations are still imported, under new ids, and matched by geometry.
      names: () =>
        (names ??= readAnnotationNames(document.data).catch((error: unknown) => {
          console.warn("[kest] the names of the document's annotations could not be read:", error instanceof Error ? error.message : error);
          return new Map<string, string>();
        })),
      newId: newAnnotationId,
      parseDate: (date) => isoDate(parsePdfDate(date)),
      now: new Date().toISOString(),
    });
  } finally {
    void opening.destroy().catch(() => {});
  }
}

export function createDocumentArrival(): DocumentArrival {
  const database = annotationStore.openDatabase;
  return new DocumentArrival({
    table: openFingerprintTable(sql, database),
    fingerprint: fingerprintFile,
    filesExist,
    listAnnotations: annotationStore.listAnnotations,
    saveAnnotations: async (marks) => saveMarks(sql, await database(), marks),
    origins: openOriginTable(sql, database),
    takenIds: async (ids) => takenIds(sql, await database(), ids),
    readAnnotations,
    newId: newAnnotationId,
  });
}
