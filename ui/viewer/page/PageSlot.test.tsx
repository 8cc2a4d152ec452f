import { act } from "preact/test-utils";
import { describe, expect, it, vi } from "vitest";
import { mount } from "../../chrome/testing/mount";
import { RenderQueue } from "../render/renderQueue";
import { fakePageInfo } from "../testing/fakePdf";
import { PageSlot, SharedPagePropsContext, type SharedPageProps } from "./PageSlot";

vi.mock("../engine/pdfEngine", () => ({
  buildTextLayer: () => ({ render: () => new Promise(() => {}), cancel: () => {} }),
}));

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

describe("PageSlot", () => {
  it("shows only the frame until the page comes near the viewport, then the whole page until its raster is dropped", async () => {
    // No raster is kept once its page leaves the viewport.
    const queue = new RenderQueue({ maxPages: 0, maxPixels: 0 });
    const elements: (HTMLElement | null)[] = [];
    const shared = {
      zoom: 2,
      filePath: "/a.pdf",
      annotations: [],
      tool: "highlight",
      selectedColor: "#E8A547",
      brushWidth: 0.0028,
      opacity: 0.5,
      hoveredId: null,
      activeId: null,
      onHover: () => {},
      onSelect: () => {},
      onCreate: async () => {},
      onDelete: async () => {},
      renderQueue: queue,
    } satisfies SharedPageProps;
    const { container } = mount(
      <SharedPagePropsContext.Provider value={shared}>
        <PageSlot page={fakePageInfo(600, 800)} pageNumber={7} renderQueue={queue} elementRef={(e) => elements.push(e)} />
      </SharedPagePropsContext.Provider>,
    );
    const frame = () => container.querySelector<HTMLElement>('[data-page-number="7"] > .page-frame')!;
    expect(frame().childElementCount).toBe(0);
    expect(frame().style.width).toBe("calc(600px * var(--page-zoom))");

    await act(async () => queue.setViewport([7], true, 9));
    await settle();
    expect(frame().querySelector(".pdf-text-layer")).not.toBeNull();
    expect(frame().style.width).toBe("1200px");
    expect(elements.filter(Boolean)).toHaveLength(2);
    expect(elements.at(-1)).toBe(container.querySelector('[data-page-number="7"]'));

    await act(async () => queue.setViewport([1], true, 9));
    await settle();
    expect(frame().childElementCount).toBe(0);
  });
});
