// Stand-ins for the PDF engine in view tests: documents of given page sizes that open when a test says so.
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import { vi } from "vitest";
import type { PdfPageInfo } from "../document/loadPdf";

/** A page handle that reports its size and never draws (the test document has no drawing context). */
export function fakePageProxy(width = 612, height = 792): PDFPageProxy {
  return {
    userUnit: 1,
    getViewport: ({ scale }: { scale: number }) => ({ width: width * scale, height: height * scale, scale }),
    render: () => ({ promise: new Promise(() => {}), cancel: () => {} }),
    streamTextContent: () => new ReadableStream(),
    getAnnotations: async () => [],
    cleanup: () => true,
  } as unknown as PDFPageProxy;
}

export function fakePageInfo(width = 612, height = 792): PdfPageInfo {
  return { proxy: fakePageProxy(width, height), width, height };
}

export interface FakeOpening {
  bytes: Uint8Array;
  destroy: ReturnType<typeof vi.fn>;
  /** Delivers a document whose pages have these sizes at zoom 1, with any further engine calls it should answer. */
  arrive(sizes: [number, number][], more?: Partial<PDFDocumentProxy>): void;
  fail(name: string, message: string): void;
}

/** An `openPdf` replacement that records every opening for the test to settle. */
export function fakeOpener() {
  const openings: FakeOpening[] = [];
  const open = (bytes: Uint8Array) => {
    let resolve!: (document: PDFDocumentProxy) => void;
    let reject!: (error: Error) => void;
    const promise = new Promise<PDFDocumentProxy>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    const opening: FakeOpening = {
      bytes,
      destroy: vi.fn(() => Promise.resolve()),
      arrive: (sizes, more = {}) =>
        resolve({
          numPages: sizes.length,
          getPage: async (n: number) => fakePageProxy(...sizes[n - 1]),
          getOutline: async () => null,
          ...more,
        } as unknown as PDFDocumentProxy),
      fail: (name, message) => reject(Object.assign(new Error(message), { name })),
    };
    openings.push(opening);
    return { promise, destroy: opening.destroy };
  };
  return { open, openings };
}
