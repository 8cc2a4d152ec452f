// What the viewer says when the engine cannot open a PDF.

/** Raised when a document opens but has no page to show. */
export class NoPagesError extends Error {
  override name = "NoPagesError";
  constructor() {
    super("the document has no pages");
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
