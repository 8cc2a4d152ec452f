// The workspace controller: the open document, its marks, hover, selection,
// search, jump requests and history, and every operation that changes them.
import type { OpenDialogOptions } from "../host";
import { withoutMark, withStoredMark, type Annotation, type AnnotationStore } from "../store";
import { detectFileType, documentExtensions, fileNameOf, type OpenDocument } from "./document";
import {
  createOperationQueue,
  emptyHistory,
  pushRedo,
  pushUndo,
  recordChange,
  redoOperation,
  takeRedo,
  takeUndo,
  undoOperation,
  type History,
  type Taken,
  type UndoEntry,
} from "./history";
import { keepUnchanged, sameAnnotation } from "./keepUnchanged";

export interface JumpRequest {
  page: number;
  key: number; // distinct for every request, so the same page can be asked for twice
}

/** A short message about work that did not go through. */
export interface Notice {
  id: number;
  text: string;
}

export interface WorkspaceState {
  openDocument: OpenDocument | null;
  annotations: Annotation[];
  searchQuery: string;
  hoveredId: string | null;
  activeId: string | null;
  jumpRequest: JumpRequest | null;
  history: History;
  notice: Notice | null;
}

export interface WorkspaceHost {
  openDialog(options: OpenDialogOptions): Promise<string | { path: string } | null>;
  readFile(path: string): Promise<Uint8Array>;
}

export interface WorkspaceExports {
  exportAnnotatedPdf(data: Uint8Array, annotations: Annotation[], name: string): Promise<void>;
  exportNotesMarkdown(annotations: Annotation[], name: string): Promise<void>;
}

/**
 * Checks that run when a document has opened (its identity, annotations to
 * import). They start once the view has shown the document's first page, so
 * that reading the whole file does not compete with drawing it.
 */
export interface WorkspaceArrival {
  /** A document is being shown; its checks wait for its first page. */
  documentOpening?(): void;
  documentOpened(document: OpenDocument, reload: () => Promise<void>): Promise<void>;
}

export interface WorkspaceDeps {
  host: WorkspaceHost;
  arrival?: WorkspaceArrival;
  store: Pick<AnnotationStore, "saveAnnotation" | "listAnnotations" | "readAnnotation" | "deleteAnnotation">;
  exports: WorkspaceExports;
  now?: () => number;
}

export const initialWorkspaceState: WorkspaceState = {
  openDocument: null,
  annotations: [],
  searchQuery: "",
  hoveredId: null,
  activeId: null,
  jumpRequest: null,
  history: emptyHistory,
  notice: null,
};

const openDialogOptions: OpenDialogOptions = {
  filters: [{ name: "Documents", extensions: [...documentExtensions] }],
};

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class WorkspaceController {
  private state: WorkspaceState = initialWorkspaceState;
  private readonly listeners = new Set<() => void>();
  private readonly queue = createOperationQueue();
  private readonly now: () => number;
  private lastJumpKey = 0;
  private lastNoticeId = 0;
  private openRequests = 0;
  private newestOpenApplied = 0;
  private shownDocument: OpenDocument | null = null;
  private readonly shownWaiters = new Set<() => void>();

  constructor(private readonly deps: WorkspaceDeps) {
    this.now = deps.now ?? Date.now;
  }

  getState = (): WorkspaceState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Set by a change the views have not been told of yet. */
  private untold = false;

  private update(change: Partial<WorkspaceState>): void {
    this.state = { ...this.state, ...change };
    this.untold = false;
    for (const listener of this.listeners) listener();
  }

  /**
   * A change that takes effect at once (the next undo sees it) but is shown with
   * the list change that follows it: one drawing for both, not one each.
   */
  private updateQuietly(change: Partial<WorkspaceState>): void {
    this.state = { ...this.state, ...change };
    this.untold = true;
  }

  /** Shows a quiet change that no later update has shown. */
  private tell(): void {
    if (this.untold) this.update({});
  }

  private report(what: string, error: unknown): void {
    const text = `${what}: ${errorText(error)}`;
    console.error(`[kest] ${text}`);
    this.update({ notice: { id: ++this.lastNoticeId, text } });
  }

  /** A word about something that happened to the app rather than to an operation. */
  showNotice = (text: string): void => this.update({ notice: { id: ++this.lastNoticeId, text } });

  dismissNotice = (id: number): void => {
    if (this.state.notice?.id === id) this.update({ notice: null });
  };

  /** The view has shown `document`'s first page or picture, or why it cannot. */
  documentShown = (document: OpenDocument): void => {
    this.shownDocument = document;
    this.wakeShownWaiters();
  };

  private wakeShownWaiters(): void {
    for (const wake of this.shownWaiters) wake();
    this.shownWaiters.clear();
  }

  /** True once `document` has been shown; false when another document was opened first. */
  private async firstShown(document: OpenDocument): Promise<boolean> {
    while (this.shownDocument !== document) {
      if (this.state.openDocument !== document) return false;
      await new Promise<void>((wake) => this.shownWaiters.add(wake));
    }
    return this.state.openDocument === document;
  }

  setSearchQuery = (searchQuery: string): void => this.update({ searchQuery });

  setHoveredId = (hoveredId: string | null): void => this.update({ hoveredId });

  clearSelection = (): void => this.update({ activeId: null });

  openFile = async (): Promise<void> => {
    const request = ++this.openRequests;
    let chosen: string | { path: string } | null;
    try {
      chosen = await this.deps.host.openDialog(openDialogOptions);
    } catch (error) {
      this.report("The open dialog failed", error);
      return;
    }
    const path = typeof chosen === "string" ? chosen : chosen?.path;
    if (!path) {
      console.debug("[kest] open cancelled");
      return;
    }
    await this.openPath(path, request);
  };

  /** Opens a file dropped on the window: the host granted it as a dialog would have. */
  openDroppedFile = (path: string): Promise<void> => this.openPath(path, ++this.openRequests);

  /**
   * Opens a file the host has already granted as a dialog's answer: one the
   * system handed over (command line, file manager, a second launch), one
   * picked from the recent files, or the one open before the view restarted.
   */
  openGrantedFile = (path: string): Promise<void> => this.openPath(path, ++this.openRequests);

  private async openPath(path: string, request: number): Promise<void> {
    const name = fileNameOf(path);
    let data: Uint8Array;
    try {
      data = await this.deps.host.readFile(path);
    } catch (error) {
      this.report(`Could not open ${name}`, error);
      return;
    }
    // Of two opens in flight, the one the user started last wins.
    if (request < this.newestOpenApplied) return;
    this.newestOpenApplied = request;
    const previous = this.state.openDocument;
    this.update({
      openDocument: { name, path, data, type: detectFileType(path) },
      // Another file's marks never show over this one, not even until the reload.
      annotations: previous?.path === path ? this.state.annotations : [],
      activeId: null,
      hoveredId: null,
      searchQuery: "",
      history: emptyHistory,
    });
    // A check still waiting for the document shown before will not run.
    this.wakeShownWaiters();
    this.deps.arrival?.documentOpening?.();
    await this.reloadAnnotations();
    const opened = this.state.openDocument;
    if (opened?.path === path && this.deps.arrival && (await this.firstShown(opened))) {
      await this.deps.arrival.documentOpened(opened, this.reloadAnnotations);
    }
  }

  reloadAnnotations = async (): Promise<void> => {
    const document = this.state.openDocument;
    if (!document) {
      this.update({ annotations: [] });
      return;
    }
    try {
      const annotations = await this.queue(() => this.deps.store.listAnnotations(document.path));
      // A list read for a document that is no longer open must not replace the current one.
      if (this.state.openDocument === document) {
        this.update({ annotations: keepUnchanged(this.state.annotations, annotations) });
      }
    } catch (error) {
      if (this.state.openDocument === document) this.report("The marks could not be loaded", error);
    }
  };

  /**
   * After one mark was saved, its row is read back and put in its place in the
   * list, so a change costs the same at 5,000 marks as at 50; other marks keep
   * their objects, so views redraw only what changed.
   */
  private async showStored(document: OpenDocument | null, id: string): Promise<void> {
    if (!document) return;
    try {
      const stored = await this.queue(() => this.deps.store.readAnnotation(id));
      if (this.state.openDocument !== document) return;
      const list = this.state.annotations;
      if (!stored || stored.filePath !== document.path) return this.showRemoved(document, id);
      const shown = list.find((mark) => mark.id === id);
      if (shown && sameAnnotation(shown, stored)) return;
      this.update({ annotations: withStoredMark(list, stored) });
    } catch (error) {
      if (this.state.openDocument === document) this.report("The marks could not be loaded", error);
    }
  }

  private showRemoved(document: OpenDocument | null, id: string): void {
    if (!document || this.state.openDocument !== document) return;
    const annotations = withoutMark(this.state.annotations, id);
    if (annotations !== this.state.annotations) this.update({ annotations });
  }

  private record(document: OpenDocument | null, entry: UndoEntry): void {
    // History always belongs to the document that is open now.
    if (this.state.openDocument !== document) return;
    this.updateQuietly({ history: recordChange(this.state.history, entry) });
  }

  handleCreate = async (annotation: Annotation): Promise<void> => {
    const document = this.state.openDocument;
    const copy = structuredClone(annotation);
    try {
      await this.queue(() => this.deps.store.saveAnnotation(copy));
    } catch (error) {
      this.report("The mark could not be saved", error);
      return;
    }
    this.record(document, { kind: "create", annotation: copy });
    await this.showStored(document, copy.id);
    this.tell();
  };

  handleDelete = async (annotation: Annotation): Promise<void> => {
    const document = this.state.openDocument;
    const copy = structuredClone(annotation);
    try {
      await this.queue(() => this.deps.store.deleteAnnotation(copy.id));
    } catch (error) {
      this.report("The mark could not be deleted", error);
      return;
    }
    this.record(document, { kind: "delete", annotation: copy });
    const { activeId, hoveredId, annotations } = this.state;
    this.update({
      activeId: activeId === copy.id ? null : activeId,
      hoveredId: hoveredId === copy.id ? null : hoveredId,
      annotations: this.state.openDocument === document ? withoutMark(annotations, copy.id) : annotations,
    });
  };

  /** Rejects when the note was not stored, so that its editor can stay open. */
  handleUpdate = async (annotation: Annotation): Promise<void> => {
    const document = this.state.openDocument;
    try {
      await this.queue(() => this.deps.store.saveAnnotation(annotation));
    } catch (error) {
      this.report("The note could not be saved", error);
      throw error;
    }
    await this.showStored(document, annotation.id);
  };

  selectAnnotation = (annotation: Annotation): void => {
    if (this.state.openDocument?.type !== "pdf") {
      this.update({ activeId: annotation.id });
      return;
    }
    // Two selections within one millisecond still make two requests.
    this.lastJumpKey = Math.max(this.now(), this.lastJumpKey + 1);
    this.update({ activeId: annotation.id, jumpRequest: { page: annotation.page, key: this.lastJumpKey } });
  };

  undo = (): Promise<void> =>
    this.replay(takeUndo(this.state.history), undoOperation, pushRedo, "Undo failed");

  redo = (): Promise<void> =>
    this.replay(takeRedo(this.state.history), redoOperation, pushUndo, "Redo failed");

  // The entry leaves its stack at once, so a second command takes the next one
  // at once; the store work then waits its turn in the queue.
  private async replay(
    taken: Taken | undefined,
    operation: (entry: UndoEntry) => "delete" | "save",
    arrive: (history: History, entry: UndoEntry) => History,
    failure: string,
  ): Promise<void> {
    if (!taken) return;
    const { entry } = taken;
    const document = this.state.openDocument;
    this.updateQuietly({ history: taken.history });
    try {
      await this.queue(() =>
        operation(entry) === "save"
          ? this.deps.store.saveAnnotation(entry.annotation)
          : this.deps.store.deleteAnnotation(entry.annotation.id),
      );
    } catch (error) {
      this.report(failure, error);
      return;
    }
    if (this.state.openDocument !== document) return this.tell();
    this.updateQuietly({ history: arrive(this.state.history, entry) });
    if (operation(entry) === "save") await this.showStored(document, entry.annotation.id);
    else this.showRemoved(document, entry.annotation.id);
    this.tell();
  }

  exportPdf = (): void => {
    const document = this.state.openDocument;
    if (document?.type !== "pdf") return;
    this.deps.exports
      .exportAnnotatedPdf(document.data.slice(), this.state.annotations, document.name)
      .catch((error: unknown) => this.report("The annotated PDF could not be exported", error));
  };

  exportNotes = (): void => {
    const document = this.state.openDocument;
    if (!document) return;
    this.deps.exports
      .exportNotesMarkdown(this.state.annotations, document.name)
      .catch((error: unknown) => this.report("The notes could not be exported", error));
  };
}
