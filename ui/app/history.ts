// Undo and redo as data: whole records moving between two stacks, and the one
// queue that applies store operations in the order they were issued.
import type { Annotation } from "../store";

export interface UndoEntry {
  kind: "create" | "delete";
  annotation: Annotation;
}

/** Newest entry last on each stack; no depth limit. */
export interface History {
  undoStack: readonly UndoEntry[];
  redoStack: readonly UndoEntry[];
}

export const emptyHistory: History = { undoStack: [], redoStack: [] };

/** A new creation or deletion: the redo stack no longer applies. */
export function recordChange(history: History, entry: UndoEntry): History {
  return { undoStack: [...history.undoStack, entry], redoStack: [] };
}

export interface Taken {
  entry: UndoEntry;
  history: History;
}

export function takeUndo(history: History): Taken | undefined {
  const entry = history.undoStack.at(-1);
  return entry && { entry, history: { ...history, undoStack: history.undoStack.slice(0, -1) } };
}

export function takeRedo(history: History): Taken | undefined {
  const entry = history.redoStack.at(-1);
  return entry && { entry, history: { ...history, redoStack: history.redoStack.slice(0, -1) } };
}

export function pushRedo(history: History, entry: UndoEntry): History {
  return { ...history, redoStack: [...history.redoStack, entry] };
}

export function pushUndo(history: History, entry: UndoEntry): History {
  return { ...history, undoStack: [...history.undoStack, entry] };
}

/** What taking an entry back asks of the store. */
export function undoOperation(entry: UndoEntry): "delete" | "save" {
  return entry.kind === "create" ? "delete" : "save";
}

/** What applying an entry again asks of the store. */
export function redoOperation(entry: UndoEntry): "delete" | "save" {
  return entry.kind === "create" ? "save" : "delete";
}

export type OperationQueue = <T>(operation: () => Promise<T>) => Promise<T>;

/**
 * Runs each operation after the previous one has settled, so two quick undos
 * reach the database in the order they were given. A failed operation does not
 * hold up the ones behind it.
 */
export function createOperationQueue(): OperationQueue {
  let tail: Promise<unknown> = Promise.resolve();
  return (operation) => {
    const result = tail.then(operation);
    tail = result.catch(() => undefined);
    return result;
  };
}
