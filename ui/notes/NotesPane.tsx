// The notes column: one card per listed annotation, in-place note editing, and cards kept in step with the viewer.
import { useCallback, useMemo, useRef, useState } from "preact/hooks";
import { classNames } from "../chrome/classNames";
import { timestamp, type Annotation } from "../store";
import { createDraftKeeper, takeOfferedDraft } from "./draft/noteDraft";
import { NoteCard } from "./NoteCard";
import { NoteEditor } from "./NoteEditor";
import { useCardWindow } from "./useCardWindow";
import { useCardsInView, type CardTable } from "./useCardsInView";
import "./notes.css";

export interface NotesPaneProps {
  annotations: Annotation[];
  filteredAnnotations: Annotation[];
  isFiltering: boolean;
  hoveredId: string | null;
  activeId: string | null;
  onHover: (id: string | null) => void;
  onSelect: (annotation: Annotation) => void;
  onDelete: (annotation: Annotation) => Promise<void>;
  /** Stores the changed note; rejects when it could not be stored. */
  onUpdate: (annotation: Annotation) => Promise<void>;
}

/** The one note being written; it outlives its card leaving the list. */
interface Edit {
  id: string;
  text: string;
  /** Distinguishes this edit from a later one of the same card. */
  session: number;
  saving: boolean;
}

export function NotesPane(props: NotesPaneProps) {
  const { annotations, filteredAnnotations, isFiltering, hoveredId, activeId } = props;
  const list = useRef<HTMLDivElement>(null);
  const listed = isFiltering ? filteredAnnotations : annotations;
  const ids = useMemo(() => listed.map((annotation) => annotation.id), [listed]);
  const cardWindow = useCardWindow(list, ids);
  const revealUndrawn = (id: string) => {
    const index = ids.indexOf(id);
    cardWindow.reveal(index);
    return index >= 0;
  };
  const inView = useCardsInView(list, hoveredId, activeId, revealUndrawn);
  // A drawn card is both kept in view and measured.
  const measure = cardWindow.measure;
  const table = useMemo<CardTable>(
    () => ({
      register(id, card) {
        const forgetShown = inView.register(id, card);
        const forgetMeasured = measure(id, card);
        return () => {
          forgetShown();
          forgetMeasured();
        };
      },
    }),
    [inView, measure],
  );

  const sessions = useRef(0);
  // A note that was being typed when the view died comes back in its card's editor.
  const [edit, setEdit] = useState<Edit | null>(() => {
    const draft = takeOfferedDraft();
    return draft && { id: draft.id, text: draft.text, session: ++sessions.current, saving: false };
  });
  const [drafts] = useState(createDraftKeeper);
  // The draft in storage belongs to the newest edit only; an older edit's end must not forget it.
  const newestSession = useRef(sessions.current);
  // Only a click that starts editing moves the focus; a card coming back into
  // the list while the user types a search must not take it.
  const focusOnShow = useRef(false);
  const takeFocus = () => {
    const take = focusOnShow.current;
    focusOnShow.current = false;
    return take;
  };

  // Cards are redrawn only when their own inputs change, so the callbacks they
  // get keep their identity from render to render.
  const startEdit = useCallback((annotation: Annotation) => {
    focusOnShow.current = true;
    drafts.clear();
    newestSession.current = ++sessions.current;
    setEdit({ id: annotation.id, text: annotation.note, session: sessions.current, saving: false });
  }, []);
  const onDeleteProp = useRef(props.onDelete);
  onDeleteProp.current = props.onDelete;
  const deleteCard = useCallback((target: Annotation) => void onDeleteProp.current(target), []);

  const endEdit = (session: number) => {
    if (session === newestSession.current) drafts.clear();
    setEdit((current) => (current?.session === session ? null : current));
  };

  const changeEdit = (session: number, change: Partial<Edit>) =>
    setEdit((current) => (current?.session === session ? { ...current, ...change } : current));

  const save = (annotation: Annotation, session: number, text: string) => {
    changeEdit(session, { text, saving: true });
    props.onUpdate({ ...annotation, note: text, updatedAt: timestamp() }).then(
      () => endEdit(session),
      // The controller has already told the user; keep the text so nothing is lost.
      () => changeEdit(session, { saving: false }),
    );
  };

  const count = isFiltering ? `${listed.length} / ${annotations.length}` : String(annotations.length);

  return (
    <aside class="notes-pane">
      <header class="notes-header">
        <h2 class="notes-title">Notes</h2>
        <span class="notes-count">{count}</span>
      </header>
      <div class="notes-list" ref={list}>
        {listed.length === 0 ? (
          <p class="notes-empty">
            {annotations.length === 0
              ? "Highlight a stroke or mark a region — your notes appear here."
              : "No notes match that search."}
          </p>
        ) : (
          <div
            class={classNames("notes-cards", cardWindow.end < listed.length && "more-below")}
            style={{ paddingTop: `${cardWindow.before}px`, paddingBottom: `${cardWindow.after}px` }}
          >
            {listed.slice(cardWindow.first, cardWindow.end).map((annotation) => {
              const editing = edit?.id === annotation.id ? edit : null;
              return (
                <NoteCard
                  key={annotation.id}
                  annotation={annotation}
                  active={annotation.id === activeId || annotation.id === hoveredId}
                  table={table}
                  editor={
                    editing && (
                      <NoteEditor
                        key={editing.session}
                        text={editing.text}
                        saving={editing.saving}
                        takeFocus={takeFocus}
                        onInput={(text) => {
                          changeEdit(editing.session, { text });
                          drafts.keep({ id: editing.id, text });
                        }}
                        onSave={(text) => save(annotation, editing.session, text)}
                        onCancel={() => endEdit(editing.session)}
                      />
                    )
                  }
                  onHover={props.onHover}
                  onSelect={props.onSelect}
                  onDelete={deleteCard}
                  onStartEdit={startEdit}
                />
              );
            })}
          </div>
        )}
      </div>
    </aside>
  );
}
