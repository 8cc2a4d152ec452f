// App as a run sees it: the host mocked only where a native dialog would need a person;
// the files, the database (a real SQLite file) and the controller are real.
import { rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { act } from "preact/test-utils";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { click, mount } from "../chrome/testing/mount";
import { createSqliteTestClient } from "../store/testing/sqliteAdapter";
import { App } from "./App";

const folder = vi.hoisted(() => {
  const { mkdtempSync } = require("node:fs") as typeof import("node:fs");
  const { tmpdir } = require("node:os") as typeof import("node:os");
  const { join } = require("node:path") as typeof import("node:path");
  return mkdtempSync(join(tmpdir(), "kest-app-"));
});
const dialogAnswers = vi.hoisted(() => [] as Array<string | null>);

vi.mock("../host", async () => {
  const sqlite = createSqliteTestClient(join(folder, "config"));
  return {
    openDialog: vi.fn(async () => dialogAnswers.shift() ?? null),
    readFile: async (path: string) => new Uint8Array(await readFile(path)),
    previewPngInHost: vi.fn(async () => null),
    sql: sqlite,
    // The fingerprint as the host computes it, from the real file.
    fingerprintFile: async (path: string) => {
      const bytes = await readFile(path);
      const { createHash } = await import("node:crypto");
      return { size: bytes.length, modified: "0.0", sha256: createHash("sha256").update(bytes).digest("hex") };
    },
    filesExist: async (paths: string[]) => {
      const { existsSync } = await import("node:fs");
      return paths.map((path) => existsSync(path));
    },
    startDragging: vi.fn(async () => {}),
    toggleMaximize: vi.fn(async () => {}),
    takeHandedOverFiles: vi.fn(async () => []),
    toggleFullscreen: vi.fn(async () => {}),
    leaveFullscreen: vi.fn(async () => {}),
    listRecentFiles: vi.fn(async () => []),
    recordRecentFile: vi.fn(async () => {}),
    reopenRecentFile: vi.fn(async () => {}),
    removeRecentFile: vi.fn(async () => {}),
    filesHandedOverEvent: "kest-files-handed-over",
  };
});

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
  for (const name of ["paper.pdf", "photo.png", "notes.txt"]) writeFileSync(join(folder, name), "bytes");
});

afterEach(() => {
  vi.restoreAllMocks();
});

afterAll(() => {
  rmSync(folder, { recursive: true, force: true });
});

async function openThroughWelcome(container: HTMLElement, name: string) {
  dialogAnswers.push(join(folder, name));
  await act(async () => {
    click(container.querySelector(".welcome .btn")!);
    await vi.waitFor(() => expect(dialogAnswers).toHaveLength(0));
  });
  // Let the read, the reload and the checks of a newly opened file settle, on a busy machine too.
  await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
}

async function openWithKeys(name: string) {
  dialogAnswers.push(join(folder, name));
  await act(async () => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "o", ctrlKey: true, bubbles: true, cancelable: true }));
  });
  await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
}

const workspaceOf = (container: HTMLElement) => container.querySelector<HTMLElement>(".app > .workspace")!;

describe("App", () => {
  it("lays out toolbar, viewer, paper fold and notes, with the welcome screen and the style values", () => {
    const { container } = mount(<App />);
    const app = container.querySelector(".app")!;
    expect([...app.children].map((child) => child.className || child.getAttribute("data-slot"))).toEqual([
      "toolbar",
      "workspace",
    ]);
    const workspace = workspaceOf(container);
    expect([...workspace.children].map((child) => child.className || child.getAttribute("data-slot"))).toEqual([
      "viewer-pane",
      "paper-fold",
      "notes-pane",
    ]);
    expect(workspace.querySelector("main.viewer-pane .viewer-empty")).not.toBeNull();
    expect(workspace.querySelector(".paper-fold")?.getAttribute("aria-hidden")).toBe("true");
    expect(workspace.hasAttribute("data-tool")).toBe(false);
    expect(workspace.style.getPropertyValue("--selection-color")).toBe("rgba(232, 165, 71, 0.5)");
    expect(workspace.style.getPropertyValue("--brush-cursor")).toContain("fill='%23E8A547'");
  });

  it("switches Highlight to Draw for an image and keeps Draw for a later PDF", async () => {
    const { container } = mount(<App />);
    await openThroughWelcome(container, "photo.png");
    expect(workspaceOf(container).getAttribute("data-tool")).toBe("draw");
    expect(container.querySelector(".image-view")).not.toBeNull();
    expect(localStorage.getItem("kest.tool")).toBe("draw");

    await openWithKeys("paper.pdf");
    expect(workspaceOf(container).getAttribute("data-tool")).toBe("draw");
    expect(container.querySelector(".pdf-document-view")).not.toBeNull();
  });

  it("keeps the welcome screen for a document of neither type while the tool applies to it", async () => {
    localStorage.setItem("kest.tool", "region");
    const { container } = mount(<App />);
    await openThroughWelcome(container, "notes.txt");
    expect(container.querySelector(".viewer-pane .viewer-empty")).not.toBeNull();
    expect(workspaceOf(container).getAttribute("data-tool")).toBe("region");
  });

  it("shows a notice in the viewer when a file cannot be opened, and a click dismisses it", async () => {
    const { container } = mount(<App />);
    await openThroughWelcome(container, "gone.pdf");
    const notice = container.querySelector<HTMLElement>(".viewer-pane .notice")!;
    expect(notice.textContent).toMatch(/^Could not open gone\.pdf: /);
    expect(container.querySelector(".viewer-empty")).not.toBeNull();

    click(notice);
    expect(container.querySelector(".notice")).toBeNull();
  });
});
