// The reading position: restored once the document is laid out, stored once the reader rests.
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount } from "../../chrome/testing/mount";
import type { ReadingPosition, ReadingPositions } from "./readingPositions";
import { positionSaveDelay, useReadingPosition, type ReadingPositionView } from "./useReadingPosition";

function memoryPositions(initial: Record<string, ReadingPosition> = {}) {
  const kept = new Map(Object.entries(initial));
  const saves: Array<[string, ReadingPosition]> = [];
  const positions: ReadingPositions = {
    load: vi.fn(async (path: string) => kept.get(path) ?? null),
    save: vi.fn(async (path: string, position: ReadingPosition) => {
      saves.push([path, position]);
      kept.set(path, position);
    }),
  };
  return { positions, saves };
}

function Probe(props: ReadingPositionView & { positions: ReadingPositions }) {
  useReadingPosition(props, props.positions);
  return null;
}

const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
const rest = () => act(async () => void (await vi.advanceTimersByTimeAsync(positionSaveDelay)));

describe("useReadingPosition", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const data = new Uint8Array([1]);
  const view = (overrides: Partial<ReadingPositionView>): ReadingPositionView => ({
    filePath: "/p/a.pdf",
    fileData: data,
    pageCount: null,
    currentPage: 1,
    zoom: 1.25,
    restore: vi.fn(),
    ...overrides,
  });

  it.each([
    ["within the document", { page: 7, zoom: 2 }, 10, { page: 7, zoom: 2 }],
    ["on the last page", { page: 10, zoom: 0.75 }, 10, { page: 10, zoom: 0.75 }],
    ["beyond a document that shrank", { page: 12, zoom: 2 }, 10, { page: 1, zoom: 2 }],
  ])("restores a position %s once the pages are known", async (_, stored, pageCount, expected) => {
    const { positions } = memoryPositions({ "/p/a.pdf": stored });
    const restore = vi.fn();
    const { rerender } = mount(<Probe {...view({ restore })} positions={positions} />);
    await settle();
    expect(restore).not.toHaveBeenCalled(); // not laid out yet
    rerender(<Probe {...view({ restore, pageCount })} positions={positions} />);
    await settle();
    expect(restore).toHaveBeenCalledTimes(1);
    expect(restore).toHaveBeenCalledWith(expected);
  });

  it("leaves a file without a stored position at page 1 and stores only where the reader rests", async () => {
    const { positions, saves } = memoryPositions();
    const restore = vi.fn();
    const { rerender } = mount(<Probe {...view({ restore, pageCount: 10 })} positions={positions} />);
    await settle();
    expect(restore).not.toHaveBeenCalled();

    for (const page of [2, 3, 4]) rerender(<Probe {...view({ restore, pageCount: 10, currentPage: page })} positions={positions} />);
    rerender(<Probe {...view({ restore, pageCount: 10, currentPage: 4, zoom: 1.5 })} positions={positions} />);
    expect(saves).toEqual([]);
    await rest();
    expect(saves).toEqual([["/p/a.pdf", { page: 4, zoom: 1.5 }]]);
  });

  it("stores the last position at once when another document replaces this one", async () => {
    const { positions, saves } = memoryPositions({ "/p/b.pdf": { page: 3, zoom: 1 } });
    const restore = vi.fn();
    const { rerender } = mount(<Probe {...view({ restore, pageCount: 10 })} positions={positions} />);
    await settle();
    rerender(<Probe {...view({ restore, pageCount: 10, currentPage: 6 })} positions={positions} />);
    // Before the reader rests, b.pdf opens.
    rerender(<Probe {...view({ restore, filePath: "/p/b.pdf", fileData: new Uint8Array([2]), pageCount: 5 })} positions={positions} />);
    expect(saves).toEqual([["/p/a.pdf", { page: 6, zoom: 1.25 }]]);
    await settle();
    expect(restore).toHaveBeenCalledWith({ page: 3, zoom: 1 });
  });

  it("opens at page 1 when the position cannot be read", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const positions: ReadingPositions = { load: () => Promise.reject(new Error("no database")), save: vi.fn(async () => {}) };
    const restore = vi.fn();
    mount(<Probe {...view({ restore, pageCount: 10 })} positions={positions} />);
    await settle();
    expect(restore).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });
});
