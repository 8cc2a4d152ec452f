// The document arrival of a run, wired to the host, the marks' database and the PDF engine.
import { filesExist, fingerprintFile, sql } from "../host";
import { findNameTags } from "../import/nameTags";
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
    let names: Map<string, string> | undefined;
    return await readPdfAnnotations(pdf, {
      filePath: document.path,
      // The bytes are searched only once an annotation is found.
      nameOf: (engineId) => (names ??= findNameTags(document.data)).get(engineId),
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
    takenIds: async (ids) => takenIds(sql, await database(), ids),
    readAnnotations,
    newId: newAnnotationId,
  });
}
