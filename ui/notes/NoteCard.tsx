// One annotation in the notes pane: meta row, the marked words, and the note, its placeholder or its editor.
import type { ComponentChildren } from "preact";
import { memo } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";
import { classNames } from "../chrome/classNames";
import type { Annotation } from "../store";
import { linkify } from "./linkify";
import { useCardHover } from "./useCardHover";
import type { CardTable } from "./useCardsInView";

function kindLabel(type: string): string {
  if (type === "highlight") return "Highlight";
  if (type === "draw") return "Draw";
  return "Region";
}

export interface NoteCardProps {
  annotation: Annotation;
  active: boolean;
  /** The editor to show in place of the note while this card is being edited. */
  editor: ComponentChildren | null;
  table: CardTable;
  onHover: (id: string | null) => void;
  onSelect: (annotation: Annotation) => void;
  onDelete: (annotation: Annotation) => void;
  onStartEdit: (annotation: Annotation) => void;
}

function NoteBody({ note, onClick }: { note: string; onClick: (event: MouseEvent) => void }) {
  return (
    <div class="note-card-body" onClick={onClick}>
      {linkify(note).map((run) =>
        run.type === "text" ? (
          run.text
        ) : (
          // The host hands links to the system's browser; the click must not also edit the note.
          <a href={run.href} target="_blank" rel="noopener noreferrer" onClick={(event) => event.stopPropagation()}>
            {run.label}
          </a>
        ),
      )}
    </div>
  );
}

function NoteCardView({ annotation, active, editor, table, onHover, onSelect, onDelete, onStartEdit }: NoteCardProps) {
  const card = useRef<HTMLDivElement>(null);
  const { id, selectedText, note } = annotation;

  useLayoutEffect(() => table.register(id, card.current!), [table, id]);
  const hover = useCardHover(card, (inside) => onHover(inside ? id : null));

  const startEdit = (event: MouseEvent) => {
    event.stopPropagation();
    onStartEdit(annotation);
  };

  return (
    <div
      ref={card}
      class={classNames("note-card", active && "active")}
      {...hover}
      onClick={() => onSelect(annotation)}
    >
      <div class="note-card-meta">
        <span class="dot" style={{ background: annotation.color }} />
        <span class="kind">{kindLabel(annotation.type)}</span>
        <span>· p.{annotation.page}</span>
        <span class="grow" />
        <button
          type="button"
          class="delete"
          title="Delete"
          aria-label="Delete annotation"
          onClick={(event) => {
            event.stopPropagation();
            onDelete(annotation);
          }}
        >
          ×
        </button>
      </div>
      {selectedText ? <div class="note-card-quote">"{selectedText}"</div> : null}
      {editor ??
        (note !== "" ? (
          <NoteBody note={note} onClick={startEdit} />
        ) : (
          <div class="note-card-body placeholder" onClick={startEdit}>
            Click to write a note…
          </div>
        ))}
    </div>
  );
}

/** Redrawn only when its own inputs change: a file may hold thousands of cards. */
export const NoteCard = memo(NoteCardView);
