// How pages draw the document's own annotations: as the engine's annotation
// storage says, so that annotations that became marks can be left out.

/**
 * The engine's AnnotationMode.ENABLE_STORAGE: every annotation's appearance is
 * drawn unless the document's storage holds {noView: true} for its id. With an
 * empty storage the page is drawn as with the engine's default mode.
 */
export const storedAnnotationMode = 3;
