// The recent files list: order, names, folders, mark counts, the missing file dimmed and removable.
import { describe, expect, it, vi } from "vitest";
import type { RecentFile } from "../../host/recent";
import { click, mount } from "../testing/mount";
import { marksText, RecentFiles, type RecentFilesSource } from "./RecentFiles";

const entry = (name: string, marks: number, found = true): RecentFile => ({
  path: `/home/ann/papers/${name}`,
  name,
  folder: "~/papers",
  found,
  marks,
});

function fakeSource(files: RecentFile[]): RecentFilesSource & { removed: string[] } {
  const removed: string[] = [];
  return {
    removed,
    list: vi.fn(async () => files.filter((file) => !removed.includes(file.path))),
    remove: vi.fn(async (path: string) => void removed.push(path)),
  };
}

const rows = (container: HTMLElement) =>
  [...container.querySelectorAll(".recent-file")].map((row) => ({
    text: [...row.querySelectorAll(".recent-file-open > span")].map((span) => span.textContent),
    missing: row.classList.contains("missing"),
  }));

describe("RecentFiles", () => {
  it.each([
    [0, "No marks"],
    [1, "1 mark"],
    [12, "12 marks"],
  ])("counts %i marks as %j", (count, text) => {
    expect(marksText(count)).toBe(text);
  });

  it("lists the files as the host keeps them; a click opens one; a missing one is dimmed and removable", async () => {
    const source = fakeSource([entry("new.pdf", 3), entry("gone.png", 0, false), entry("old.pdf", 1)]);
    const onOpen = vi.fn();
    const { container } = mount(<RecentFiles onOpen={onOpen} source={source} />);
    await vi.waitFor(() => expect(rows(container)).toHaveLength(3));
    expect(container.querySelector(".recent-files-title")!.textContent).toBe("Recent");
    expect(rows(container)).toEqual([
      { text: ["new.pdf", "~/papers", "3 marks"], missing: false },
      { text: ["gone.png", "~/papers", "Not found"], missing: true },
      { text: ["old.pdf", "~/papers", "1 mark"], missing: false },
    ]);

    click(container.querySelectorAll(".recent-file-open")[2]!);
    expect(onOpen).toHaveBeenCalledWith("/home/ann/papers/old.pdf");
    click(container.querySelectorAll(".recent-file-open")[1]!); // disabled: nothing to open
    expect(onOpen).toHaveBeenCalledTimes(1);

    // Only the missing file offers removal.
    const removers = container.querySelectorAll(".recent-file-remove");
    expect(removers).toHaveLength(1);
    expect(removers[0]!.getAttribute("aria-label")).toBe("Remove gone.png from the list");
    click(removers[0]!);
    await vi.waitFor(() => expect(rows(container)).toHaveLength(2));
    expect(source.removed).toEqual(["/home/ann/papers/gone.png"]);
  });

  it("shows nothing when no file was opened yet or the list cannot be read", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const empty = mount(<RecentFiles onOpen={vi.fn()} source={fakeSource([])} />);
    const failing = mount(
      <RecentFiles onOpen={vi.fn()} source={{ list: () => Promise.reject(new Error("no database")), remove: vi.fn() }} />,
    );
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
    expect(empty.container.innerHTML).toBe("");
    expect(failing.container.innerHTML).toBe("");
    error.mockRestore();
  });
});
