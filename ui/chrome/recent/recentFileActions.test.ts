// A recent file opens after the host granted it again, and the open runs even when the grant fails.
import { describe, expect, it, vi } from "vitest";
import { openRecentFile } from "./recentFileActions";

describe("openRecentFile", () => {
  it.each([
    ["granted", async () => {}],
    ["refused", async () => Promise.reject(new Error("not a recent file: /a.pdf"))],
  ])("opens the path after the grant was %s", async (_, reopen) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const order: string[] = [];
    await openRecentFile(
      "/a.pdf",
      async (path) => void order.push(`open ${path}`),
      async (path) => {
        order.push(`grant ${path}`);
        await reopen();
      },
    );
    expect(order).toEqual(["grant /a.pdf", "open /a.pdf"]);
    error.mockRestore();
  });
});
