import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { annotatePdf, saveDialog, saveDialogWithChoices, writeFile } from "../host";
import type { Annotation } from "../store";
import { exportAnnotatedPdf, exportNotesMarkdown } from ".";
import { marksChoice } from "./marksChoice";

vi.mock("../host", () => ({
  annotatePdf: vi.fn(),
  saveDialog: vi.fn(),
  saveDialogWithChoices: vi.fn(),
  writeFile: vi.fn(async () => {}),
}));

const highlight: Annotation = {
  id: "7c1f9a52-3d4e-4b6a-9f0e-2a1b3c4d5e6f",
  filePath: "/home/ada/Café.pdf",
  page: 2,
  type: "highlight",
  color: "#E8A547",
  note: "Résumé — see 🙂\nsecond line",
  rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }],
  selectedText: "naïve\nwords",
  opacity: 0.5,
  createdAt: "2024-03-05T07:08:09.000Z",
  updatedAt: "2024-03-05T07:08:09.000Z",
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

beforeEach(() => {
  vi.mocked(saveDialog).mockResolvedValue("/home/ada/out");
  vi.mocked(saveDialogWithChoices).mockResolvedValue({ path: "/home/ada/out", choices: { marks: "painted" } });
});

afterEach(() => {
  vi.clearAllMocks();
  vi.useRealTimers();
});

describe("exportAnnotatedPdf", () => {
  it("asks for a file name only once the annotated copy is complete, then writes it", async () => {
    const document = new Uint8Array([37, 80, 68, 70]);
    const annotated = new Uint8Array([1, 2, 3]);
    const writer = deferred<Uint8Array>();
    vi.mocked(annotatePdf).mockReturnValue(writer.promise);

    const exporting = exportAnnotatedPdf(document, [highlight], "Report.PDF");
    await Promise.resolve();
    expect(annotatePdf).toHaveBeenCalledWith(document, [highlight], "painted", []);
    expect(saveDialogWithChoices).not.toHaveBeenCalled();

    writer.resolve(annotated);
    await exporting;
    expect(saveDialogWithChoices).toHaveBeenCalledWith({
      defaultPath: "Report-annotated.pdf",
      filters: [{ name: "PDF", extensions: ["pdf"] }],
      choices: [marksChoice],
    });
    expect(annotatePdf).toHaveBeenCalledTimes(1);
    expect(writeFile).toHaveBeenCalledWith("/home/ada/out", annotated);
  });

  it("offers the marks drawn into the pages first, and the marks as annotations beside them", () => {
    expect(marksChoice.options.map((o) => o.label)).toEqual(["Marks drawn into the pages", "Marks as annotations"]);
    expect(marksChoice.selected).toBe("painted");
  });

  it.each([
    ["annotations", "annotations", [9]],
    ["painted", "painted", [1]],
    ["an option the dialog never offered", "bogus", [1]],
    ["no answer for the choice", undefined, [1]],
  ])("writes the copy the dialog chose: %s", async (_case, option, written) => {
    vi.mocked(annotatePdf).mockImplementation(async (_data, _marks, form?) => new Uint8Array(form === "annotations" ? [9] : [1]));
    vi.mocked(saveDialogWithChoices).mockResolvedValue({
      path: "/home/ada/out",
      choices: option === undefined ? {} : { marks: option },
    });
    const document = new Uint8Array([37, 80, 68, 70]);
    await exportAnnotatedPdf(document, [highlight], "a.pdf", ["12R"]);
    expect(writeFile).toHaveBeenCalledWith("/home/ada/out", new Uint8Array(written));
    // The document's own annotations that became marks are left out of either copy.
    expect(annotatePdf).toHaveBeenCalledWith(document, [highlight], "painted", ["12R"]);
    if (option === "annotations") expect(annotatePdf).toHaveBeenLastCalledWith(document, [highlight], "annotations", ["12R"]);
  });

  it("writes nothing, and writes no annotations, when the dialog is cancelled", async () => {
    vi.mocked(annotatePdf).mockResolvedValue(new Uint8Array([1]));
    vi.mocked(saveDialogWithChoices).mockResolvedValue(null);
    await exportAnnotatedPdf(new Uint8Array([1]), [highlight], "a.pdf");
    expect(annotatePdf).toHaveBeenCalledTimes(1);
    expect(writeFile).not.toHaveBeenCalled();
  });

  it("fails before any dialog when the writer refuses the document", async () => {
    vi.mocked(annotatePdf).mockRejectedValue(new Error("the document is encrypted"));
    await expect(exportAnnotatedPdf(new Uint8Array([1]), [highlight], "a.pdf")).rejects.toThrow(
      "the document is encrypted",
    );
    expect(saveDialogWithChoices).not.toHaveBeenCalled();
    expect(writeFile).not.toHaveBeenCalled();
  });
});

describe("exportNotesMarkdown", () => {
  it("writes UTF-8 without a byte-order mark, lines ended by line feeds, dated when built", async () => {
    vi.useFakeTimers({ now: new Date(2024, 2, 5, 19, 8, 9), toFake: ["Date"] });
    await exportNotesMarkdown([highlight], "Café.pdf");

    expect(saveDialog).toHaveBeenCalledWith({
      defaultPath: "Café-notes.md",
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    const [path, bytes] = vi.mocked(writeFile).mock.calls[0]!;
    expect(path).toBe("/home/ada/out");
    expect(bytes.slice(0, 3)).toEqual(new TextEncoder().encode("# C"));
    expect(new TextDecoder("utf-8", { fatal: true }).decode(bytes)).toBe(
      `# Café.pdf\n\n*Exported ${new Date(2024, 2, 5, 19, 8, 9).toLocaleString()}*\n\n## Page 2\n\n` +
        "**Highlight**\n\n> naïve words\n\nRésumé — see 🙂\nsecond line\n\n---\n",
    );
  });

  it("writes nothing when the dialog is cancelled, and lets a failed write through", async () => {
    vi.mocked(saveDialog).mockResolvedValueOnce(null);
    await exportNotesMarkdown([highlight], "a.pdf");
    expect(writeFile).not.toHaveBeenCalled();

    vi.mocked(writeFile).mockRejectedValueOnce(new Error("failed to write file at path: /home/ada/out"));
    await expect(exportNotesMarkdown([highlight], "a.pdf")).rejects.toThrow("failed to write file");
  });
});
