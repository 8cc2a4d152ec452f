// What Kest tells the user when a document opens: marks that followed the file,
// marks of a copy to bring over, a file changed since its marks were made, and
// annotations of other readers to import. Nothing here is undone or deleted.
import { fileNameOf, type OpenDocument } from "../app/document";
import type { Annotation } from "../store/annotation";
import type { FoundAnnotations } from "../import/readPdfAnnotations";
import { marksToStore, planImport } from "../import/importPlan";
import { importSummary } from "../import/importSummary";
import { recognise, type RecogniseDeps } from "./recognise";

export interface ArrivalNotice {
  id: number;
  text: string;
  action?: { label: string; run: () => void };
}

export interface ArrivalState {
  notices: ArrivalNotice[];
  /** Engine ids of the document's own annotations that are marks now: the page no longer draws them. */
  hiddenAnnotationIds: ReadonlySet<string>;
}

export interface ArrivalDeps extends RecogniseDeps {
  listAnnotations(filePath: string): Promise<Annotation[]>;
  /** Stores new marks, many in one statement. */
  saveAnnotations(marks: Annotation[]): Promise<void>;
  /** Which of `ids` any stored mark already has. */
  takenIds(ids: string[]): Promise<Set<string>>;
  /** The document's importable annotations, read off the interface thread. */
  readAnnotations(document: OpenDocument): Promise<FoundAnnotations>;
  newId(): string;
}

const emptyState: ArrivalState = { notices: [], hiddenAnnotationIds: new Set() };

export class DocumentArrival {
  private state = emptyState;
  private readonly listeners = new Set<() => void>();
  private current: OpenDocument | null = null;
  private lastNoticeId = 0;
  private importOffer = 0;

  constructor(private readonly deps: ArrivalDeps) {}

  getState = (): ArrivalState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  dismiss = (id: number): void => {
    this.update({ notices: this.state.notices.filter((notice) => notice.id !== id) });
  };

  /**
   * Another document has come into view, its checks still to start: what was
   * said or hidden about the one before goes now, not once they start.
   */
  documentOpening = (): void => {
    this.current = null;
    this.importOffer = 0;
    this.update(emptyState);
  };

  /** Starts the checks of a document just opened; `reload` refreshes the workspace's marks. Resolves when all are done. */
  documentOpened = async (document: OpenDocument, reload: () => Promise<void>): Promise<void> => {
    this.current = document;
    this.importOffer = 0;
    this.update(emptyState);
    await this.recogniseFile(document, reload);
    if (document.type === "pdf") await this.offerImport(document, reload);
  };

  private update(change: Partial<ArrivalState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  private isOpen(document: OpenDocument): boolean {
    return this.current === document;
  }

  private tell(document: OpenDocument, text: string, action?: (id: number) => ArrivalNotice["action"]): number {
    if (!this.isOpen(document)) return 0;
    const id = ++this.lastNoticeId;
    this.update({ notices: [...this.state.notices, { id, text, action: action?.(id) }] });
    return id;
  }

  private async recogniseFile(document: OpenDocument, reload: () => Promise<void>): Promise<void> {
    let found;
    try {
      found = await recognise(document.path, this.deps);
    } catch (error) {
      console.warn("[kest] the file's fingerprint could not be checked:", error instanceof Error ? error.message : error);
      return;
    }
    if (!this.isOpen(document)) return;
    if (found.kind === "moved") {
      await reload();
      this.tell(document, `Marks found from ${fileNameOf(found.from)}, moved here`);
    } else if (found.kind === "copy") {
      const { from, marks } = found;
      this.tell(document, `This file is a copy of ${fileNameOf(from)}, which has marks`, (id) => ({
        label: `Bring ${marks} ${marks === 1 ? "mark" : "marks"}`,
        run: () => void this.bring(document, from, id, reload),
      }));
    } else if (found.kind === "changed") {
      this.tell(document, "This file has changed since its marks were made; they may no longer sit on what they marked");
    }
  }

  private async bring(document: OpenDocument, from: string, noticeId: number, reload: () => Promise<void>): Promise<void> {
    this.dismiss(noticeId);
    try {
      const marks = await this.deps.listAnnotations(from);
      await this.deps.saveAnnotations(marks.map((mark) => ({ ...mark, id: this.deps.newId(), filePath: document.path })));
      await reload();
      this.tell(document, `Brought ${marks.length} ${marks.length === 1 ? "mark" : "marks"} from ${fileNameOf(from)}`);
      // Marks brought from the original may be the document's annotations, imported there.
      if (this.importOffer && document.type === "pdf") {
        this.dismiss(this.importOffer);
        await this.offerImport(document, reload);
      }
    } catch (error) {
      this.tell(document, `The marks could not be brought: ${error instanceof Error ? error.message : String(error)}`);
    }
  }

  private async offerImport(document: OpenDocument, reload: () => Promise<void>): Promise<void> {
    let read: FoundAnnotations;
    let marks: Annotation[];
    try {
      read = await this.deps.readAnnotations(document);
      if (read.found.length === 0 || !this.isOpen(document)) return;
      marks = await this.deps.listAnnotations(document.path);
    } catch (error) {
      console.warn("[kest] the document's annotations could not be read:", error instanceof Error ? error.message : error);
      return;
    }
    if (!this.isOpen(document)) return;
    const plan = planImport(read.found, marks);
    this.update({ hiddenAnnotationIds: new Set(plan.absorbed) });
    const count = plan.fresh.length;
    if (count === 0) return;
    this.importOffer = this.tell(document, `This PDF holds ${count} ${count === 1 ? "annotation" : "annotations"} from another reader`, (id) => ({
      label: `Import ${count} ${count === 1 ? "annotation" : "annotations"}`,
      run: () => void this.importFresh(document, plan.fresh, read.skipped, id, reload),
    }));
  }

  private async importFresh(
    document: OpenDocument,
    fresh: FoundAnnotations["found"],
    skipped: string[],
    noticeId: number,
    reload: () => Promise<void>,
  ): Promise<void> {
    this.dismiss(noticeId);
    try {
      const taken = await this.deps.takenIds(fresh.flatMap((annotation) => annotation.marks.map((mark) => mark.id)));
      await this.deps.saveAnnotations(marksToStore(fresh, taken, this.deps.newId));
      await reload();
      if (!this.isOpen(document)) return;
      const hidden = new Set(this.state.hiddenAnnotationIds);
      for (const annotation of fresh) hidden.add(annotation.engineId);
      this.update({ hiddenAnnotationIds: hidden });
      this.tell(document, importSummary(fresh.length, skipped));
    } catch (error) {
      this.tell(document, `The annotations could not be imported: ${error instanceof Error ? error.message : String(error)}`);
      void reload();
    }
  }
}
