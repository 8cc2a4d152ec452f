import { describe, expect, it, vi } from "vitest";
import type { OpenDocument } from "../app/document";
import type { Fingerprint } from "../host/identity";
import type { MarkOrigin } from "../import/originTable";
import type { FoundAnnotations } from "../import/readPdfAnnotations";
import type { Annotation } from "../store/annotation";
import { DocumentArrival, type ArrivalDeps } from "./documentArrival";
import type { FingerprintTable } from "./fingerprintTable";

const print: Fingerprint = { size: 10, modified: "1.0", sha256: "a".repeat(64) };
const at = "2025-01-01T00:00:00.000Z";
function region(id: string, filePath: string, x = 0.1): Annotation {
  return { id, filePath, page: 1, type: "region", color: "#E8A547", note: "", region: { x, y: 0.1, width: 0.2, height: 0.2 }, opacity: 1, createdAt: at, updatedAt: at };
}
const pdf = (path: string): OpenDocument => ({ name: path.split("/").pop()!, path, data: new Uint8Array(), type: "pdf" });

/** An arrival over marks kept in memory; `twins` (of each opened path) and `present` decide what the fingerprint finds. */
function setUp(
  options: {
    twins?: Record<string, string[]>;
    present?: string[];
    found?: FoundAnnotations;
    read?: () => Promise<FoundAnnotations>;
    stored?: Annotation[];
    origins?: MarkOrigin[];
  } = {},
) {
  const stored: Annotation[] = [...(options.stored ?? [])];
  const origins = new Map((options.origins ?? []).map((origin) => [origin.markId, origin.sourceRef]));
  let n = 0;
  const table: FingerprintTable = {
    get: async () => print,
    put: async () => {},
    marksOf: async (path) => stored.filter((mark) => mark.filePath === path).length,
    markedTwins: async (_print, opened) =>
      (options.twins?.[opened] ?? [])
        .map((filePath) => ({ filePath, marks: stored.filter((m) => m.filePath === filePath).length }))
        .filter((twin) => twin.marks > 0),
    moveMarks: async (from, to) => stored.forEach((mark) => mark.filePath === from && (mark.filePath = to)),
  };
  const deps: ArrivalDeps = {
    table,
    fingerprint: async () => print,
    filesExist: async (paths) => paths.map((path) => (options.present ?? []).includes(path)),
    listAnnotations: async (path) => stored.filter((mark) => mark.filePath === path),
    saveAnnotations: async (marks) => void stored.push(...marks),
    takenIds: async (ids) => new Set(ids.filter((id) => stored.some((mark) => mark.id === id))),
    readAnnotations: options.read ?? (async () => options.found ?? { found: [], skipped: [] }),
    newId: () => `new-${++n}`,
    origins: {
      originsOf: async (path) =>
        [...origins]
          .filter(([markId]) => stored.some((mark) => mark.id === markId && mark.filePath === path))
          .map(([markId, sourceRef]) => ({ markId, sourceRef })),
      record: async (rows) => rows.forEach((row) => origins.set(row.markId, row.sourceRef)),
    },
  };
  const arrival = new DocumentArrival(deps);
  const reload = vi.fn(async () => {});
  const texts = () => arrival.getState().notices.map((notice) => notice.text);
  return { arrival, stored, reload, texts, origins };
}

describe("DocumentArrival", () => {
  it("moves the marks of a moved file at once and says so; undo has nothing to do with it", async () => {
    const { arrival, stored, reload, texts } = setUp({ twins: { "/new/paper-v1.pdf": ["/old/paper.pdf"] }, stored: [region("m1", "/old/paper.pdf")] });
    await arrival.documentOpened(pdf("/new/paper-v1.pdf"), reload);
    expect(stored.map((mark) => mark.filePath)).toEqual(["/new/paper-v1.pdf"]);
    expect(reload).toHaveBeenCalled();
    expect(texts()).toEqual(["Marks found from paper.pdf, moved here"]);
  });

  it("offers a copy's marks and brings them as new marks, leaving the original's alone", async () => {
    const original = [region("m1", "/docs/paper.pdf"), region("m2", "/docs/paper.pdf"), region("m3", "/docs/paper.pdf")];
    const { arrival, stored, reload, texts } = setUp({ twins: { "/mail/paper.pdf": ["/docs/paper.pdf"] }, present: ["/docs/paper.pdf"], stored: original });
    await arrival.documentOpened(pdf("/mail/paper.pdf"), reload);
    const [offer] = arrival.getState().notices;
    expect(offer?.action?.label).toBe("Bring 3 marks");
    expect(reload).not.toHaveBeenCalled();

    offer!.action!.run();
    await vi.waitFor(() => expect(texts()).toEqual(["Brought 3 marks from paper.pdf"]));
    const brought = stored.filter((mark) => mark.filePath === "/mail/paper.pdf");
    expect(brought.map((mark) => mark.id)).toEqual(["new-1", "new-2", "new-3"]);
    expect(stored.filter((mark) => mark.filePath === "/docs/paper.pdf")).toHaveLength(3);
    expect(reload).toHaveBeenCalled();
  });

  it("offers other readers' annotations, imports them once, hides their own drawing and tells what was skipped", async () => {
    const found: FoundAnnotations = {
      found: [
        { engineId: "4R", marks: [region("already", "/f.pdf")] },
        { engineId: "5R", marks: [region("fresh", "/f.pdf", 0.6)] },
      ],
      skipped: ["Highlight on page 1: its QuadPoints are missing or malformed"],
    };
    const { arrival, stored, reload, texts } = setUp({ found, stored: [region("already", "/f.pdf")] });
    await arrival.documentOpened(pdf("/f.pdf"), reload);
    expect([...arrival.getState().hiddenAnnotationIds]).toEqual(["4R"]);
    const [offer] = arrival.getState().notices;
    expect(offer?.text).toBe("This PDF holds 1 annotation from another reader");
    expect(offer?.action?.label).toBe("Import 1 annotation");

    offer!.action!.run();
    await vi.waitFor(() =>
      expect(texts()).toEqual(["Imported 1 annotation. Skipped 1: Highlight on page 1: its QuadPoints are missing or malformed."]),
    );
    expect(stored.map((mark) => mark.id)).toEqual(["already", "fresh"]);
    expect([...arrival.getState().hiddenAnnotationIds].sort()).toEqual(["4R", "5R"]);
  });

  it("hides from the first drawing what marks stood for when last open, and keeps what the check and the import find", async () => {
    const found: FoundAnnotations = {
      found: [
        { engineId: "4R", marks: [region("already", "/f.pdf")] },
        { engineId: "5R", marks: [region("fresh", "/f.pdf", 0.6)] },
      ],
      skipped: [],
    };
    // The file was changed since: the annotation the mark stood for is another object now.
    const { arrival, texts, origins } = setUp({ found, stored: [region("already", "/f.pdf")], origins: [{ markId: "already", sourceRef: "9R" }] });
    const document = pdf("/f.pdf");
    expect([...(await arrival.hiddenAtFirst(document))]).toEqual(["9R"]);
    await arrival.documentOpened(document, async () => {});
    expect(arrival.getState().document).toBe(document);
    expect([...arrival.getState().hiddenAnnotationIds]).toEqual(["4R"]);
    await vi.waitFor(() => expect(origins.get("already")).toBe("4R"));

    arrival.getState().notices[0]!.action!.run();
    await vi.waitFor(() => expect(texts()).toEqual(["Imported 1 annotation."]));
    expect(origins.get("fresh")).toBe("5R");
    expect((await arrival.replacedAnnotations()).sort()).toEqual(["4R", "5R"]);
  });

  it("lets an export go with what is known when the document's annotations are never read", async () => {
    vi.useFakeTimers();
    try {
      const { arrival } = setUp({
        stored: [region("already", "/f.pdf")],
        origins: [{ markId: "already", sourceRef: "4R" }],
        read: () => new Promise(() => {}),
      });
      void arrival.documentOpened(pdf("/f.pdf"), async () => {});
      const replaced = arrival.replacedAnnotations();
      await vi.advanceTimersByTimeAsync(20_000);
      expect(await replaced).toEqual(["4R"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("withdraws the import offer once marks brought from the original already stand for those annotations", async () => {
    const found: FoundAnnotations = { found: [{ engineId: "4R", marks: [region("x", "/mail/f.pdf")] }], skipped: [] };
    const { arrival, texts } = setUp({
      twins: { "/mail/f.pdf": ["/docs/f.pdf"] },
      present: ["/docs/f.pdf"],
      stored: [region("imported-there", "/docs/f.pdf")],
      found,
    });
    await arrival.documentOpened(pdf("/mail/f.pdf"), async () => {});
    expect(arrival.getState().notices.map((notice) => notice.action?.label)).toEqual(["Bring 1 mark", "Import 1 annotation"]);
    arrival.getState().notices[0]!.action!.run();
    await vi.waitFor(() => expect(texts()).toEqual(["Brought 1 mark from f.pdf"]));
    expect([...arrival.getState().hiddenAnnotationIds]).toEqual(["4R"]);
  });

  it("drops what it found for a document that is no longer open", async () => {
    const { arrival, reload, texts } = setUp({ twins: { "/new/a.pdf": ["/old/a.pdf"] }, stored: [region("m1", "/old/a.pdf")] });
    const first = arrival.documentOpened(pdf("/new/a.pdf"), reload);
    const second = arrival.documentOpened(pdf("/other/b.pdf"), reload);
    await Promise.all([first, second]);
    expect(texts()).toEqual([]);
  });
});
