// The About box: its fixed texts and which clicks close it.
import { describe, expect, it, vi } from "vitest";
import { AboutDialog } from "./AboutDialog";
import { click, mount } from "./testing/mount";

describe("AboutDialog", () => {
  function open() {
    const onClose = vi.fn();
    const { container } = mount(<AboutDialog onClose={onClose} />);
    const part = (selector: string) => container.querySelector(selector) as HTMLElement;
    return { onClose, part };
  }

  it("shows the fixed version line and a dedication", () => {
    const { part } = open();
    expect(part(".modal h2").textContent).toBe("Kest");
    expect(part(".meta").textContent).toBe("v0.1.0 · Zedozevidiraror");
    expect(part(".body").textContent).toBe(
      "PDF and image annotation. Highlight text, paint freehand, mark regions, and write side notes that find their way back to your markings.",
    );
    expect(part(".credit").textContent).toMatch(/^Dedicated to /);
  });

  it("closes on a click beside the box or on Close, not on a click inside it", () => {
    const { onClose, part } = open();
    for (const inside of [".modal", ".modal h2", ".body", ".credit"]) click(part(inside));
    expect(onClose).not.toHaveBeenCalled();

    click(part(".modal-overlay"));
    expect(onClose).toHaveBeenCalledTimes(1);

    click(part(".modal .btn"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
