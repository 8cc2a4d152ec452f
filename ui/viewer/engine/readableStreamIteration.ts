// Async iteration of ReadableStream for web views that lack it (WebKit 2.50); the PDF engine iterates streams in places.

interface IterableStreamPrototype {
  getReader(): ReadableStreamDefaultReader<unknown>;
  [Symbol.asyncIterator]?: unknown;
  values?: unknown;
}

interface StreamScope {
  ReadableStream?: { prototype: IterableStreamPrototype };
}

function values(
  this: IterableStreamPrototype,
  options?: { preventCancel?: boolean },
): AsyncIterableIterator<unknown> {
  const reader = this.getReader();
  const preventCancel = options?.preventCancel === true;
  return {
    async next() {
      try {
        const result = await reader.read();
        if (result.done) reader.releaseLock();
        return result;
      } catch (error) {
        reader.releaseLock();
        throw error;
      }
    },
    // Leaving a loop early cancels the stream, as the standard iterator does.
    async return(value?: unknown) {
      if (!preventCancel) await reader.cancel(value);
      reader.releaseLock();
      return { done: true, value };
    },
    [Symbol.asyncIterator]() {
      return this;
    },
  };
}

/** Adds `values()` and `[Symbol.asyncIterator]` to the scope's ReadableStream when it has none. */
export function installReadableStreamIteration(scope: StreamScope = globalThis as StreamScope): void {
  const prototype = scope.ReadableStream?.prototype;
  if (!prototype || Symbol.asyncIterator in prototype) return;
  const method = { value: values, writable: true, configurable: true };
  if (!("values" in prototype)) Object.defineProperty(prototype, "values", method);
  Object.defineProperty(prototype, Symbol.asyncIterator, method);
}

installReadableStreamIteration();
