// The restarted view: the host's marker read once, the open document remembered and reopened.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Annotation } from "../../store";
import { WorkspaceController } from "../workspace";
import {
  openDocumentKey,
  recoverAfterRestart,
  rememberOpenDocument,
  restartedEmptyNotice,
  restartedNotice,
  takeRestartMarker,
} from "./viewRestart";

const marks: Record<string, Annotation[]> = {};

function workspace(readable = new Set(["/docs/paper.pdf", "/docs/other.png"])) {
  return new WorkspaceController({
    host: {
      openDialog: async () => null,
      readFile: async (path) => {
        if (!readable.has(path)) throw new Error(`failed to open file at path: ${path}`);
        return new Uint8Array([1, 2, 3]);
      },
    },
    store: {
      listAnnotations: async (path) => marks[path] ?? [],
      saveAnnotation: async () => {},
      readAnnotation: async () => null,
      deleteAnnotation: async () => {},
    },
    exports: { exportAnnotatedPdf: async () => {}, exportNotesMarkdown: async () => {} },
  });
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

describe("takeRestartMarker", () => {
  it.each([
    ["#view-restarted", "reopen"],
    ["#view-restarted-empty", "empty"],
    ["", null],
    ["#view-restarted-later", null],
  ])("reads %j as %s and leaves an address without it", (hash, restart) => {
    const replace = vi.spyOn(history, "replaceState");
    expect(takeRestartMarker({ hash, pathname: "/index.html", search: "" })).toBe(restart);
    if (restart) expect(replace).toHaveBeenCalledWith(null, "", "/index.html");
    else expect(replace).not.toHaveBeenCalled();
  });
});

describe("after a restart", () => {
  it("the document that was open is remembered as it changes and reopened with the notice", async () => {
    const before = workspace();
    const forget = rememberOpenDocument(before);
    await before.openGrantedFile("/docs/other.png");
    await before.openGrantedFile("/docs/paper.pdf");
    expect(localStorage.getItem(openDocumentKey)).toBe("/docs/paper.pdf");
    forget();

    const after = workspace();
    await recoverAfterRestart("reopen", after);
    expect(after.getState().openDocument?.path).toBe("/docs/paper.pdf");
    expect(after.getState().notice?.text).toBe(restartedNotice);
  });

  it.each([
    ["a second restart soon after the first", "empty" as const, "/docs/paper.pdf", restartedEmptyNotice],
    ["no document was open", "reopen" as const, null, restartedNotice],
  ])("%s: nothing is reopened", async (_, restart, stored, notice) => {
    if (stored) localStorage.setItem(openDocumentKey, stored);
    const after = workspace();
    await recoverAfterRestart(restart, after);
    expect(after.getState().openDocument).toBeNull();
    expect(after.getState().notice?.text).toBe(notice);
  });

  it("a document gone since says why it could not be opened", async () => {
    localStorage.setItem(openDocumentKey, "/docs/gone.pdf");
    const after = workspace();
    await recoverAfterRestart("reopen", after);
    expect(after.getState().openDocument).toBeNull();
    expect(after.getState().notice?.text).toBe(
      "Could not open gone.pdf: failed to open file at path: /docs/gone.pdf",
    );
  });

  it("an ordinary start changes nothing", async () => {
    localStorage.setItem(openDocumentKey, "/docs/paper.pdf");
    const start = workspace();
    await recoverAfterRestart(null, start);
    expect(start.getState().openDocument).toBeNull();
    expect(start.getState().notice).toBeNull();
  });
});
