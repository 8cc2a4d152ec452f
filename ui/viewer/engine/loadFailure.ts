// What the viewer says when the engine cannot open a PDF.

/** Raised when a document opens but has no page to show. */
export class NoPagesError extends Error {
  override name = "NoPagesError";
  constructor() {
    super("the document has no pages");
  }
}

/** Raised when the engine has not finished opening a document within the time it was given. */
export class OpenTimeoutError extends Error {
  override name = "OpenTimeoutError";
  constructor(limitMs: number) {
    super(`it did not finish opening within ${Math.round(limitMs / 1000)} seconds; the file may be damaged`);
  }
}

/** A short sentence naming the reason a PDF could not be shown. */
export function describeLoadFailure(error: unknown): string {
  const name = error instanceof Error ? error.name : "";
  switch (name) {
    case "PasswordException":
      return "This PDF is password-protected. Kest cannot open protected documents.";
    case "InvalidPDFException":
      return "This PDF cannot be opened: the file is damaged or is not a PDF.";
    case "NoPagesError":
      return "This PDF has no pages.";
    default: {
      const detail = error instanceof Error ? error.message : String(error);
      return detail ? `This PDF cannot be opened: ${detail.replace(/\.$/, "")}.` : "This PDF cannot be opened.";
    }
  }
}
