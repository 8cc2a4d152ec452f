// The annotation record and the one store of this run, over the host's SQL service.
import { sql } from "../host";
import { createAnnotationStore } from "./annotationStore";

export type { Annotation, AnnotationKind, NormPoint, NormRect, Stroke } from "./annotation";
export { defaultOpacity } from "./annotation";
export { newAnnotationId, timestamp } from "./identity";
export { decodeRow } from "./decodeRow";
export { withStoredMark, withoutMark } from "./listOrder";
export { createAnnotationStore, type AnnotationStore } from "./annotationStore";
export type { SqlClient } from "./sqlClient";

export const annotationStore = createAnnotationStore(sql);
export const { openDatabase, ensureColumn, saveAnnotation, listAnnotations, deleteAnnotation } = annotationStore;
