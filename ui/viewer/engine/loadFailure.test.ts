import { describe, expect, it } from "vitest";
import { NoPagesError, describeLoadFailure } from "./loadFailure";

const engineError = (name: string, message: string) => Object.assign(new Error(message), { name });

describe("describeLoadFailure", () => {
  it.each([
    [engineError("PasswordException", "No password given"), "This PDF is password-protected. Kest cannot open protected documents."],
    [engineError("InvalidPDFException", "Invalid PDF structure."), "This PDF cannot be opened: the file is damaged or is not a PDF."],
    [new NoPagesError(), "This PDF has no pages."],
    [engineError("UnknownErrorException", "Bad XRef entry"), "This PDF cannot be opened: Bad XRef entry."],
    ["worker gone", "This PDF cannot be opened: worker gone."],
    [new Error(""), "This PDF cannot be opened."],
  ])("%s", (error, message) => {
    expect(describeLoadFailure(error)).toBe(message);
  });
});
