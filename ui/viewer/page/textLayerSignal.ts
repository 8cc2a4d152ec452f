// Tells a page's overlays that its text layer was built anew, in the task that built it, so that
// what they place from it is on screen in the same frame as the text.
export class TextLayerSignal {
  private readonly listeners = new Set<() => void>();

  listen(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  built(): void {
    for (const listener of this.listeners) listener();
  }
}
