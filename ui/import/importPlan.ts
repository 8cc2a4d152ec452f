// Which of a document's annotations are new to a file's marks, and which already became marks.
import type { Annotation } from "../store/annotation";
import { findSameMark } from "./sameMark";
import type { MarkOrigin } from "./originTable";
import type { FoundAnnotation } from "./readPdfAnnotations";

export interface ImportPlan {
  /** Annotations not yet among the marks, with the marks they would become. */
  fresh: FoundAnnotation[];
  /** Engine ids of annotations that are already marks of the file. */
  absorbed: string[];
  /** The marks that stand for those annotations, each with the annotation it stands for. */
  origins: MarkOrigin[];
}

export function planImport(found: FoundAnnotation[], marks: Annotation[]): ImportPlan {
  const plan: ImportPlan = { fresh: [], absorbed: [], origins: [] };
  for (const annotation of found) {
    const same = annotation.marks.map((mark) => findSameMark(mark, marks));
    if (same.every((mark) => mark !== undefined)) {
      plan.absorbed.push(annotation.engineId);
      for (const mark of same) plan.origins.push({ markId: mark!.id, sourceRef: annotation.engineId });
    } else {
      plan.fresh.push(annotation);
    }
  }
  return plan;
}

/**
 * The marks to store. An id already used by any stored mark (another file's
 * mark that went out in an export, for one) is replaced by a new one, so that
 * storing never overwrites a mark.
 */
export function marksToStore(
  fresh: FoundAnnotation[],
  takenIds: ReadonlySet<string>,
  newId: () => string,
): { marks: Annotation[]; origins: MarkOrigin[] } {
  const used = new Set(takenIds);
  const marks: Annotation[] = [];
  const origins: MarkOrigin[] = [];
  for (const annotation of fresh) {
    for (const mark of annotation.marks) {
      const id = used.has(mark.id) ? newId() : mark.id;
      used.add(id);
      marks.push({ ...mark, id });
      origins.push({ markId: id, sourceRef: annotation.engineId });
    }
  }
  return { marks, origins };
}
