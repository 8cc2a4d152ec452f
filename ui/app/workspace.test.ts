// @vitest-environment node
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { OpenDialogOptions } from "../host";
import { createAnnotationStore, newAnnotationId, timestamp, type Annotation, type AnnotationStore } from "../store";
import { createSqliteTestClient, type SqliteTestClient } from "../store/testing/sqliteAdapter";
import { WorkspaceController, type WorkspaceDeps } from "./workspace";

const url = "sqlite:kest.db";
let folder: string;
let client: SqliteTestClient;
let store: AnnotationStore;
let dialogAnswers: Array<string | null>;
let dialogRequests: OpenDialogOptions[];
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "kest-workspace-"));
  client = createSqliteTestClient(join(folder, "config"));
  store = createAnnotationStore(client);
  dialogAnswers = [];
  dialogRequests = [];
  writeFileSync(join(folder, "paper.pdf"), "%PDF-1.4\n%%EOF\n");
  writeFileSync(join(folder, "other.pdf"), "%PDF-1.7\n%%EOF\n");
  writeFileSync(join(folder, "photo.png"), new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "debug").mockImplementation(() => {});
});

afterEach(async () => {
  await client.close(url).catch(() => {});
  rmSync(folder, { recursive: true, force: true });
  vi.restoreAllMocks();
});

function workspaceWith(overrides: Partial<WorkspaceDeps> = {}) {
  return new WorkspaceController({
    // The native dialog needs a person: it answers from a script. Files are real.
    host: {
      async openDialog(options) {
        dialogRequests.push(options);
        return dialogAnswers.shift() ?? null;
      },
      async readFile(path) {
        return new Uint8Array(await readFile(path));
      },
    },
    store,
    exports: { exportAnnotatedPdf: vi.fn(async () => {}), exportNotesMarkdown: vi.fn(async () => {}) },
    ...overrides,
  });
}

async function open(workspace: WorkspaceController, name: string | null) {
  dialogAnswers.push(name === null ? null : join(folder, name));
  await workspace.openFile();
}

let clock = Date.UTC(2024, 4, 1);
function newMark(filePath: string, overrides: Partial<Annotation> = {}): Annotation {
  const at = timestamp(new Date(clock++));
  return {
    id: newAnnotationId(),
    filePath,
    page: 1,
    type: "region",
    color: "#E8A547",
    note: "",
    region: { x: 0.1, y: 0.2, width: 0.3, height: 0.05 },
    opacity: 1,
    createdAt: at,
    updatedAt: at,
    ...overrides,
  };
}

const stored = (path: string) => store.listAnnotations(path);
const ids = (marks: Annotation[]) => marks.map((a) => a.id);

describe("opening a document", () => {
  it("asks for one of the document types, reads the file and loads its marks", async () => {
    const path = join(folder, "paper.pdf");
    const earlier = newMark(path, { note: "from last time" });
    await store.saveAnnotation(earlier);
    const workspace = workspaceWith();

    await open(workspace, "paper.pdf");

    expect(dialogRequests).toEqual([
      { filters: [{ name: "Documents", extensions: ["pdf", "png", "jpg", "jpeg", "tiff", "tif", "bmp", "gif", "webp"] }] },
    ]);
    const { openDocument, annotations } = workspace.getState();
    expect(openDocument).toMatchObject({ name: "paper.pdf", path, type: "pdf" });
    expect(new TextDecoder().decode(openDocument?.data)).toBe("%PDF-1.4\n%%EOF\n");
    expect(annotations).toEqual([earlier]);
  });

  it("changes nothing when the dialog is cancelled", async () => {
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const mark = newMark(join(folder, "paper.pdf"), { note: "kept" });
    await workspace.handleCreate(mark);
    workspace.setSearchQuery("kept");
    workspace.selectAnnotation(mark);
    workspace.setHoveredId(mark.id);
    const before = workspace.getState();

    await open(workspace, null);

    expect(workspace.getState()).toBe(before);
  });

  it("keeps the open document and says why when a file cannot be read", async () => {
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const before = workspace.getState();

    await open(workspace, "vanished.pdf");

    const after = workspace.getState();
    expect(after.openDocument).toBe(before.openDocument);
    expect(after.annotations).toBe(before.annotations);
    expect(after.notice?.text).toMatch(/^Could not open vanished\.pdf: .*ENOENT/);
    expect(errors).toHaveBeenCalledWith(expect.stringMatching(/^\[kest\] Could not open vanished\.pdf: /));
  });

  it("reloads the same file's marks on reopening and starts its history afresh", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const created = newMark(path);
    await workspace.handleCreate(created);
    const addedElsewhere = newMark(path);
    await store.saveAnnotation(addedElsewhere);
    workspace.setSearchQuery("x");
    workspace.selectAnnotation(created);
    workspace.setHoveredId(created.id);

    await open(workspace, "paper.pdf");

    expect(workspace.getState()).toMatchObject({
      annotations: [created, addedElsewhere],
      history: { undoStack: [], redoStack: [] },
      searchQuery: "",
      activeId: null,
      hoveredId: null,
    });
  });

  it("hands each opened document to the arrival checks once its marks are shown, with a reload that refreshes them", async () => {
    const path = join(folder, "paper.pdf");
    const seen: Array<{ path: string; marks: number }> = [];
    const workspace: WorkspaceController = workspaceWith({
      arrival: {
        async documentOpened(document, reload) {
          seen.push({ path: document.path, marks: workspace.getState().annotations.length });
          await store.saveAnnotation(newMark(document.path));
          await reload();
        },
      },
    });
    await store.saveAnnotation(newMark(path));
    const opening = open(workspace, "paper.pdf");
    await vi.waitFor(() => expect(workspace.getState().annotations).toHaveLength(1));
    workspace.documentShown(workspace.getState().openDocument!);
    await opening;
    await open(workspace, null);
    expect(seen).toEqual([{ path, marks: 1 }]);
    expect(workspace.getState().annotations).toHaveLength(2);
  });

  it("starts the arrival checks only once the view has shown the document, and never for one replaced before that", async () => {
    const checked: string[] = [];
    const workspace: WorkspaceController = workspaceWith({
      arrival: {
        // What was said about the file before goes as soon as another is open.
        documentOpening: () => checked.push(`leaving for ${workspace.getState().openDocument?.name}`),
        documentOpened: async (document) => void checked.push(document.name),
      },
    });
    const shown = (name: string) => {
      const document = workspace.getState().openDocument!;
      expect(document.name).toBe(name);
      workspace.documentShown(document);
    };
    const openingPaper = open(workspace, "paper.pdf");
    await vi.waitFor(() => expect(workspace.getState().openDocument?.name).toBe("paper.pdf"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(checked).toEqual(["leaving for paper.pdf"]);
    checked.length = 0;

    // Replaced before it was shown: its checks are dropped, the new file's wait for it.
    const openingOther = open(workspace, "other.pdf");
    await openingPaper;
    await vi.waitFor(() => expect(workspace.getState().openDocument?.name).toBe("other.pdf"));
    expect(checked).toEqual(["leaving for other.pdf"]);
    shown("other.pdf");
    await openingOther;
    expect(checked).toEqual(["leaving for other.pdf", "other.pdf"]);

    // Shown while its marks may still be loading: the checks start all the same.
    const reopening = open(workspace, "paper.pdf");
    await vi.waitFor(() => expect(workspace.getState().openDocument?.name).toBe("paper.pdf"));
    shown("paper.pdf");
    await reopening;
    expect(checked).toEqual(["leaving for other.pdf", "other.pdf", "leaving for paper.pdf", "paper.pdf"]);
  });

  it("never shows one file's marks over another, while a list loads or when an older one arrives late", async () => {
    const [paper, other] = [join(folder, "paper.pdf"), join(folder, "other.pdf")];
    await store.saveAnnotation(newMark(paper));
    const held = new Map<string, () => void>();
    const hold = (path: string) => new Promise<void>((resolve) => held.set(path, resolve));
    const gates = new Map<string, Promise<void>>();
    const workspace = workspaceWith({
      store: {
        ...store,
        async listAnnotations(path) {
          await gates.get(path);
          return store.listAnnotations(path);
        },
      },
    });
    const mixed: string[] = [];
    workspace.subscribe(() => {
      const { openDocument, annotations } = workspace.getState();
      if (annotations.some((a) => a.filePath !== openDocument?.path)) mixed.push(openDocument?.name ?? "none");
    });

    await open(workspace, "paper.pdf");
    expect(workspace.getState().annotations).toHaveLength(1);
    gates.set(other, hold(other));
    const openingOther = open(workspace, "other.pdf");
    await vi.waitFor(() => expect(workspace.getState().openDocument?.name).toBe("other.pdf"));
    held.get(other)!();
    await openingOther;

    gates.set(paper, hold(paper));
    const openingPaper = open(workspace, "paper.pdf");
    await vi.waitFor(() => expect(workspace.getState().openDocument?.name).toBe("paper.pdf"));
    const openingOtherAgain = open(workspace, "other.pdf");
    await vi.waitFor(() => expect(workspace.getState().openDocument?.name).toBe("other.pdf"));
    held.get(paper)!();
    await Promise.all([openingPaper, openingOtherAgain]);

    expect(mixed).toEqual([]);
    expect(workspace.getState().annotations).toEqual([]);
  });
});

describe("creating, deleting and changing marks", () => {
  it("stores a new mark, records it and shows the reloaded list", async () => {
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const mark = newMark(join(folder, "paper.pdf"));

    await workspace.handleCreate(mark);

    expect(workspace.getState().annotations).toEqual([mark]);
    expect(workspace.getState().history).toEqual({ undoStack: [{ kind: "create", annotation: mark }], redoStack: [] });
  });

  it("applies each change as the one row it stored, never reading the whole list again, and keeps the other marks' objects", async () => {
    const path = join(folder, "paper.pdf");
    const early = newMark(path, { page: 2 });
    await store.saveAnnotation(early);
    const lists = vi.fn(store.listAnnotations);
    const workspace = workspaceWith({ store: { ...store, listAnnotations: lists } });
    await open(workspace, "paper.pdf");
    expect(lists).toHaveBeenCalledTimes(1);
    const shownEarly = workspace.getState().annotations[0];

    const [first, later] = [newMark(path, { page: 3 }), newMark(path, { page: 1 })];
    const steps: Array<() => Promise<void>> = [
      () => workspace.handleCreate(first),
      () => workspace.handleCreate(later),
      () => workspace.handleUpdate({ ...first, note: "on reflection", updatedAt: timestamp(new Date(clock++)) }),
      () => workspace.undo(),
      () => workspace.redo(),
      () => workspace.handleDelete(later),
      () => workspace.undo(),
    ];
    for (const step of steps) {
      await step();
      expect(workspace.getState().annotations).toEqual(await stored(path));
      expect(workspace.getState().annotations).toContain(shownEarly);
    }
    expect(lists).toHaveBeenCalledTimes(1);
  });

  it("clears selection and hover only when they point at the deleted mark", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const [kept, removed] = [newMark(path), newMark(path)];
    for (const mark of [kept, removed]) await workspace.handleCreate(mark);

    workspace.selectAnnotation(kept);
    workspace.setHoveredId(removed.id);
    await workspace.handleDelete(removed);
    expect(workspace.getState()).toMatchObject({ activeId: kept.id, hoveredId: null, annotations: [kept] });

    workspace.setHoveredId(removed.id);
    await workspace.handleDelete(kept);
    expect(workspace.getState()).toMatchObject({ activeId: null, hoveredId: removed.id, annotations: [] });
  });

  it("saves a note without a history entry and leaves redo as it was", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const [a, b] = [newMark(path), newMark(path)];
    await workspace.handleCreate(a);
    await workspace.handleCreate(b);
    await workspace.undo();
    const history = workspace.getState().history;

    await workspace.handleUpdate({ ...a, note: "second thoughts", updatedAt: timestamp() });

    expect(workspace.getState().history).toBe(history);
    expect(workspace.getState().annotations[0]?.note).toBe("second thoughts");
  });
});

describe("undo and redo", () => {
  it("takes a creation back and applies it again with the same id and creation time", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const mark = newMark(path, { type: "draw", region: undefined, opacity: 0.7, stroke: { points: [{ x: 0.1, y: 0.1 }, { x: 1.2, y: -0.1 }], width: 0.0028 } });
    await workspace.handleCreate(mark);
    await workspace.handleUpdate({ ...mark, note: "written later", updatedAt: timestamp(new Date(clock++)) });

    await workspace.undo();
    expect(await stored(path)).toEqual([]);
    expect(workspace.getState().history.redoStack).toHaveLength(1);

    await workspace.redo();
    expect(await stored(path)).toEqual([mark]);
    expect(workspace.getState().annotations).toEqual([mark]);
  });

  it("brings a deleted mark back with its note, style, geometry and place in the list", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const marks = [
      newMark(path, { page: 1 }),
      newMark(path, { page: 2, type: "highlight", region: undefined, rects: [{ x: 0.1, y: 0.2, width: 0.3, height: 0.02 }], selectedText: "text", opacity: 0.25, color: "#FF80AB" }),
      newMark(path, { page: 3 }),
    ];
    for (const mark of marks) await workspace.handleCreate(mark);
    const noted = { ...marks[1]!, note: "why this matters", updatedAt: timestamp(new Date(clock++)) };
    await workspace.handleUpdate(noted);

    await workspace.handleDelete(noted);
    expect(ids(workspace.getState().annotations)).toEqual(ids([marks[0]!, marks[2]!]));
    await workspace.undo();

    expect(workspace.getState().annotations).toEqual([marks[0], noted, marks[2]]);
  });

  it("empties redo when a new mark is made after an undo", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    await workspace.handleCreate(newMark(path));
    await workspace.undo();
    expect(workspace.getState().history.redoStack).toHaveLength(1);

    await workspace.handleCreate(newMark(path));

    expect(workspace.getState().history.redoStack).toEqual([]);
  });

  it("lets quick commands take their entries at once and applies them in the order given", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const mark = newMark(path);
    await workspace.handleCreate(mark);
    await workspace.handleDelete(mark);

    const firstUndo = workspace.undo();
    expect(workspace.getState().history.undoStack).toHaveLength(1);
    const secondUndo = workspace.undo();
    expect(workspace.getState().history.undoStack).toHaveLength(0);
    await Promise.all([firstUndo, secondUndo]);
    // Restored by the first undo, then removed by the second: only that order leaves nothing.
    expect(await stored(path)).toEqual([]);
    expect(workspace.getState().history.redoStack.map((e) => e.kind)).toEqual(["delete", "create"]);

    await Promise.all([workspace.redo(), workspace.redo()]);
    expect(await stored(path)).toEqual([]);
    expect(workspace.getState().history.undoStack.map((e) => e.kind)).toEqual(["create", "delete"]);
    expect(workspace.getState().annotations).toEqual([]);
  });

  it("shows a new mark, its undo and its redo to the views once each, the list and the history together", async () => {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const mark = newMark(path);
    const told: Array<[number, number, number]> = [];
    workspace.subscribe(() => {
      const { annotations, history } = workspace.getState();
      told.push([annotations.length, history.undoStack.length, history.redoStack.length]);
    });

    await workspace.handleCreate(mark);
    await workspace.undo();
    await workspace.redo();

    expect(told).toEqual([
      [1, 1, 0],
      [0, 0, 1],
      [1, 1, 0],
    ]);
  });

  it("does nothing with empty stacks", async () => {
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const before = workspace.getState();
    await workspace.undo();
    await workspace.redo();
    expect(workspace.getState()).toBe(before);
  });
});

describe("selection and jumps", () => {
  it("jumps on a PDF with a fresh key for every selection, even of the same mark in the same millisecond", async () => {
    const workspace = workspaceWith({ now: () => 1_700_000_000_000 });
    await open(workspace, "paper.pdf");
    const mark = newMark(join(folder, "paper.pdf"), { page: 4 });

    workspace.selectAnnotation(mark);
    const first = workspace.getState().jumpRequest;
    workspace.selectAnnotation(mark);
    const second = workspace.getState().jumpRequest;

    expect(workspace.getState().activeId).toBe(mark.id);
    expect(first?.page).toBe(4);
    expect(second?.page).toBe(4);
    expect(second?.key).not.toBe(first?.key);
  });

  it("never jumps on an image", async () => {
    const workspace = workspaceWith();
    await open(workspace, "photo.png");
    const mark = newMark(join(folder, "photo.png"));

    workspace.selectAnnotation(mark);
    workspace.selectAnnotation(mark);

    expect(workspace.getState()).toMatchObject({ activeId: mark.id, jumpRequest: null });
  });
});

describe("work that does not go through is shown, not dropped silently", () => {
  async function workspaceWithLostDatabase() {
    const path = join(folder, "paper.pdf");
    const workspace = workspaceWith();
    await open(workspace, "paper.pdf");
    const mark = newMark(path);
    await workspace.handleCreate(mark);
    await client.close(url);
    return { workspace, mark, path };
  }

  it("a mark that cannot be saved leaves no entry, keeps the list and tells the user", async () => {
    const { workspace, path } = await workspaceWithLostDatabase();
    const before = workspace.getState();

    await workspace.handleCreate(newMark(path));

    const after = workspace.getState();
    expect(after.history).toBe(before.history);
    expect(after.annotations).toBe(before.annotations);
    expect(after.notice?.text).toBe("The mark could not be saved: database sqlite:kest.db not loaded");
    expect(errors).toHaveBeenCalledWith("[kest] The mark could not be saved: database sqlite:kest.db not loaded");
  });

  it.each([
    ["a delete", (w: WorkspaceController, mark: Annotation) => w.handleDelete(mark), "The mark could not be deleted"],
    ["an undo", (w: WorkspaceController) => w.undo(), "Undo failed"],
  ])("%s that fails is reported", async (_, act, message) => {
    const { workspace, mark } = await workspaceWithLostDatabase();
    workspace.selectAnnotation(mark);

    await act(workspace, mark);

    const state = workspace.getState();
    expect(state.notice?.text).toMatch(new RegExp(`^${message}: `));
    expect(state.activeId).toBe(mark.id);
    expect(state.annotations).toEqual([mark]);
  });

  it("a note that cannot be stored fails its caller, so the editor can stay open", async () => {
    const { workspace, mark } = await workspaceWithLostDatabase();
    await expect(workspace.handleUpdate({ ...mark, note: "draft" })).rejects.toThrow("not loaded");
    expect(workspace.getState().notice?.text).toMatch(/^The note could not be saved: /);
  });

  it("a newer notice replaces the older one, and an old dismissal does not remove it", async () => {
    const { workspace, path } = await workspaceWithLostDatabase();
    await workspace.handleCreate(newMark(path));
    const first = workspace.getState().notice!;
    await workspace.handleCreate(newMark(path));
    const second = workspace.getState().notice!;

    workspace.dismissNotice(first.id);
    expect(workspace.getState().notice).toBe(second);
    workspace.dismissNotice(second.id);
    expect(workspace.getState().notice).toBeNull();
  });
});

describe("export switches", () => {
  it.each([
    ["a PDF", "paper.pdf", 1, 1],
    ["an image", "photo.png", 0, 1],
    ["nothing open", null, 0, 0],
  ])("with %s start %s PDF and %s notes exports", async (_, name, pdfExports, notesExports) => {
    const exports = {
      exportAnnotatedPdf: vi.fn(async () => {}),
      exportNotesMarkdown: vi.fn(async () => {}),
    };
    const workspace = workspaceWith({ exports });
    if (name) await open(workspace, name);
    workspace.exportPdf();
    workspace.exportNotes();
    expect(exports.exportAnnotatedPdf).toHaveBeenCalledTimes(pdfExports);
    expect(exports.exportNotesMarkdown).toHaveBeenCalledTimes(notesExports);
  });

  it("hands the PDF export a copy of the bytes and all marks, whatever the search", async () => {
    const exports = { exportAnnotatedPdf: vi.fn(async () => {}), exportNotesMarkdown: vi.fn(async () => {}) };
    const workspace = workspaceWith({ exports });
    await open(workspace, "paper.pdf");
    const mark = newMark(join(folder, "paper.pdf"), { note: "not matching" });
    await workspace.handleCreate(mark);
    workspace.setSearchQuery("zzz");

    workspace.exportPdf();

    const [data, marks, name] = exports.exportAnnotatedPdf.mock.calls[0] as unknown as [Uint8Array, Annotation[], string];
    expect(data).toEqual(workspace.getState().openDocument?.data);
    expect(data).not.toBe(workspace.getState().openDocument?.data);
    expect(marks).toEqual([mark]);
    expect(name).toBe("paper.pdf");
  });

  it("reports an export that fails", async () => {
    const workspace = workspaceWith({
      exports: {
        exportAnnotatedPdf: async () => {},
        exportNotesMarkdown: async () => {
          throw new Error("no space left on device");
        },
      },
    });
    await open(workspace, "paper.pdf");
    workspace.exportNotes();
    await vi.waitFor(() =>
      expect(workspace.getState().notice?.text).toBe("The notes could not be exported: no space left on device"),
    );
  });
});
