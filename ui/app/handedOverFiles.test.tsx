// Files handed over by the host: collected at start and on every announcement, newest opened.
import { describe, expect, it, vi } from "vitest";
import { mount } from "../chrome/testing/mount";
import { filesHandedOverEvent } from "../host/launch";
import { useHandedOverFiles } from "./handedOverFiles";

function Probe({ open, take }: { open: (path: string) => void; take: () => Promise<string[]> }) {
  useHandedOverFiles(open, take);
  return null;
}

describe("useHandedOverFiles", () => {
  it("opens what waited before the page loaded, then each later hand-over, newest first", async () => {
    const waiting = [["/a/first.pdf"], [], ["/b/older.pdf", "/b/newer.png"]];
    const take = vi.fn(async () => waiting.shift() ?? []);
    const open = vi.fn();
    mount(<Probe open={open} take={take} />);
    await vi.waitFor(() => expect(open).toHaveBeenCalledWith("/a/first.pdf"));

    window.dispatchEvent(new Event(filesHandedOverEvent)); // nothing waiting: nothing opens
    window.dispatchEvent(new Event(filesHandedOverEvent));
    await vi.waitFor(() => expect(take).toHaveBeenCalledTimes(3));
    await vi.waitFor(() => expect(open).toHaveBeenCalledTimes(2));
    expect(open).toHaveBeenLastCalledWith("/b/newer.png");
  });

  it("reports a failed collection without opening anything", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const open = vi.fn();
    mount(<Probe open={open} take={() => Promise.reject(new Error("the Kest host is not available"))} />);
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
    expect(open).not.toHaveBeenCalled();
    error.mockRestore();
  });
});
