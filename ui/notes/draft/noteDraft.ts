// The note being typed, kept in web storage as it is typed, so that a restart of the view (its web
// process died) does not lose it; the restarted pane offers it back in the card's editor.

export interface NoteDraft {
  /** The annotation whose note is being written. */
  id: string;
  text: string;
}

export const noteDraftKey = "kest.noteDraft";

/** Typing pauses this long before the text is written: one write per burst of keys. */
export const draftDelayMs = 300;

type DraftStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

function defaultStorage(): DraftStorage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

export function readNoteDraft(storage = defaultStorage()): NoteDraft | null {
  try {
    const value: unknown = JSON.parse(storage?.getItem(noteDraftKey) ?? "null");
    if (typeof value !== "object" || value === null) return null;
    const { id, text } = value as Record<string, unknown>;
    return typeof id === "string" && typeof text === "string" ? { id, text } : null;
  } catch {
    return null; // a value that is not ours
  }
}

export interface DraftKeeper {
  /** Writes the draft once typing pauses. */
  keep(draft: NoteDraft): void;
  /** The note was saved or given up: forget the draft, and any write still waiting. */
  clear(): void;
}

export function createDraftKeeper(storage = defaultStorage(), delayMs = draftDelayMs): DraftKeeper {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const write = (action: () => void) => {
    // Storage that refuses a write costs the safety net, not the edit.
    try {
      action();
    } catch (error) {
      console.warn("[kest] could not keep the note being written:", error);
    }
  };
  return {
    keep(draft) {
      clearTimeout(timer);
      timer = setTimeout(() => write(() => storage?.setItem(noteDraftKey, JSON.stringify(draft))), delayMs);
    },
    clear() {
      clearTimeout(timer);
      timer = undefined;
      write(() => storage?.removeItem(noteDraftKey));
    },
  };
}

// Set once, by the restarted app before the pane first draws; taken by the pane as it mounts.
let offered: NoteDraft | null = null;

/** After a restart of the view: the kept draft is to be shown again in its card's editor. */
export function offerKeptDraft(storage = defaultStorage()): void {
  offered = readNoteDraft(storage);
}

export function takeOfferedDraft(): NoteDraft | null {
  const draft = offered;
  offered = null;
  return draft;
}
