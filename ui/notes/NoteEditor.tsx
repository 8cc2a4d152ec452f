// The in-place editor of one card's note: a text field and Save / Cancel.
import { useEffect, useRef } from "preact/hooks";

export interface NoteEditorProps {
  text: string;
  saving: boolean;
  /** Asked once when the field appears: whether to take the focus now. */
  takeFocus: () => boolean;
  onInput: (text: string) => void;
  onSave: (text: string) => void;
  onCancel: () => void;
}

export function NoteEditor({ text, saving, takeFocus, onInput, onSave, onCancel }: NoteEditorProps) {
  const field = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    const element = field.current;
    if (!element || !takeFocus()) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
  }, []);

  const save = () => {
    if (!saving) onSave(field.current?.value ?? text);
  };

  // A save under way cannot be called back: the editor stays until it settles,
  // so that a failed save leaves the text here rather than nowhere.
  const cancel = () => {
    if (!saving) onCancel();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      cancel();
    }
  };

  return (
    // Clicks inside the editor neither select the card nor end editing.
    <div class="note-edit" onClick={(event) => event.stopPropagation()}>
      <textarea
        ref={field}
        rows={3}
        placeholder="Write a note…"
        value={text}
        // Keys typed while the save is under way would be lost when the editor closes.
        readOnly={saving}
        onInput={(event) => onInput(event.currentTarget.value)}
        onKeyDown={onKeyDown}
      />
      <div class="note-edit-actions">
        <button type="button" class="primary" disabled={saving} onClick={save}>
          Save
        </button>
        <button type="button" disabled={saving} onClick={cancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
