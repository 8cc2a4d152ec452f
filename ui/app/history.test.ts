import { describe, expect, it } from "vitest";
import type { Annotation } from "../store";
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
  type UndoEntry,
} from "./history";

const entry = (id: string, kind: UndoEntry["kind"] = "create"): UndoEntry => ({
  kind,
  annotation: { id } as Annotation,
});

describe("history stacks", () => {
  it("undoes and redoes newest first, at any depth, keeping the rest of redo", () => {
    let history = emptyHistory;
    for (const id of ["a", "b", "c"]) history = recordChange(history, entry(id));

    const undone: string[] = [];
    for (let taken = takeUndo(history); taken; taken = takeUndo(history)) {
      undone.push(taken.entry.annotation.id);
      history = pushRedo(taken.history, taken.entry);
    }
    expect(undone).toEqual(["c", "b", "a"]);

    const redone = takeRedo(history)!;
    history = pushUndo(redone.history, redone.entry);
    expect(redone.entry.annotation.id).toBe("a");
    expect(history.undoStack.map((e) => e.annotation.id)).toEqual(["a"]);
    expect(history.redoStack.map((e) => e.annotation.id)).toEqual(["c", "b"]);
  });

  it("empties redo when a new change is recorded", () => {
    const afterUndo = pushRedo(emptyHistory, entry("a"));
    expect(recordChange(afterUndo, entry("b"))).toEqual({ undoStack: [entry("b")], redoStack: [] });
  });

  it("has nothing to take from empty stacks", () => {
    expect(takeUndo(emptyHistory)).toBeUndefined();
    expect(takeRedo(emptyHistory)).toBeUndefined();
  });

  it.each([
    ["create", "delete", "save"],
    ["delete", "save", "delete"],
  ] as const)("takes back a %s with a %s and applies it again with a %s", (kind, undo, redo) => {
    expect(undoOperation(entry("a", kind))).toBe(undo);
    expect(redoOperation(entry("a", kind))).toBe(redo);
  });
});

describe("operation queue", () => {
  const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

  it("finishes operations in the order they were issued, whatever their speed", async () => {
    const queue = createOperationQueue();
    const finished: string[] = [];
    const op = (name: string, ms: number) => () => pause(ms).then(() => finished.push(name));
    await Promise.all([queue(op("slow", 30)), queue(op("fast", 0)), queue(op("middle", 10))]);
    expect(finished).toEqual(["slow", "fast", "middle"]);
  });

  it("carries on after a failure and hands each caller its own outcome", async () => {
    const queue = createOperationQueue();
    const failed = queue(() => Promise.reject(new Error("disk full")));
    const next = queue(async () => "saved");
    await expect(failed).rejects.toThrow("disk full");
    await expect(next).resolves.toBe("saved");
  });
});
