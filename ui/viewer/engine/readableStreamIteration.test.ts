import { describe, expect, it } from "vitest";
import { installReadableStreamIteration } from "./readableStreamIteration";

/** A stream class as WebKit 2.50 has it: readers, but no async iteration. */
function streamScope() {
  class PlainStream {
    constructor(readonly inner: ReadableStream<number>) {}
    getReader() {
      return this.inner.getReader();
    }
  }
  const scope = { ReadableStream: PlainStream as unknown as { prototype: { getReader(): ReadableStreamDefaultReader<unknown> } } };
  installReadableStreamIteration(scope);
  return (inner: ReadableStream<number>) => new PlainStream(inner) as unknown as AsyncIterable<number>;
}

const counting = (count: number, onCancel: (reason: unknown) => void = () => {}) => {
  let next = 0;
  return new ReadableStream<number>({
    pull(controller) {
      if (next < count) controller.enqueue(next++);
      else controller.close();
    },
    cancel: onCancel,
  });
};

describe("installReadableStreamIteration", () => {
  it("lets for await read every chunk, then releases the stream", async () => {
    const wrap = streamScope();
    const inner = counting(3);
    const seen: number[] = [];
    for await (const chunk of wrap(inner)) seen.push(chunk);
    expect(seen).toEqual([0, 1, 2]);
    expect(inner.locked).toBe(false);
  });

  it("cancels the stream when the loop is left early", async () => {
    const wrap = streamScope();
    const cancelled: unknown[] = [];
    const inner = counting(10, (reason) => void cancelled.push(reason));
    for await (const chunk of wrap(inner)) if (chunk === 1) break;
    expect(cancelled).toHaveLength(1);
    expect(inner.locked).toBe(false);
  });

  it("leaves a stream class that already iterates alone", () => {
    const iterator = () => (ReadableStream.prototype as unknown as Record<symbol, unknown>)[Symbol.asyncIterator];
    const original = iterator();
    installReadableStreamIteration();
    expect(iterator()).toBe(original);
  });
});
