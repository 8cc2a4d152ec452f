import { afterEach, describe, expect, it, vi } from "vitest";
import type { Annotation } from "../store/annotation";
import { invoke } from "./bridge";
import { annotatePdf } from "./pdf";

vi.mock("./bridge", () => ({ invoke: vi.fn() }));

const region: Annotation = {
  id: "0f8e2d4c-1b3a-4c5d-8e7f-9a0b1c2d3e4f",
  filePath: "/home/ada/paper.pdf",
  page: 1,
  type: "region",
  color: "#3A7D44",
  note: "private thoughts",
  region: { x: 0.1, y: 0.1, width: 0.2, height: 0.2 },
  opacity: 1,
  createdAt: "2024-03-05T07:08:09.000Z",
  updatedAt: "2024-03-05T07:08:09.000Z",
};

// The host as the bulk channel leaves things: the input read, the output stored as an ArrayBuffer.
function hostThatAnnotates(output: Uint8Array) {
  vi.mocked(invoke).mockImplementation(async (_service, _op, args) => {
    const store = globalThis.__kestBulk!;
    expect(store.get(args!.input as string)).toBeInstanceOf(Uint8Array);
    store.set(args!.output as string, output.slice().buffer);
    return { size: output.length };
  });
}

afterEach(() => vi.clearAllMocks());

describe("annotatePdf", () => {
  it("hands the document over by transfer key and sends only what the writer paints", async () => {
    hostThatAnnotates(new Uint8Array([9, 8, 7]));
    const result = await annotatePdf(new Uint8Array([1, 2]), [region]);

    expect(result).toEqual(new Uint8Array([9, 8, 7]));
    const [service, op, args] = vi.mocked(invoke).mock.calls[0]!;
    expect([service, op]).toEqual(["pdf", "annotate"]);
    expect(args!.input).not.toBe(args!.output);
    expect(args!.marks).toEqual([
      { page: 1, type: "region", color: "#3A7D44", opacity: 1, region: region.region },
    ]);
    expect(globalThis.__kestBulk!.size).toBe(0);
  });

  it("sends the id, note and times as well when the marks go as annotations", async () => {
    hostThatAnnotates(new Uint8Array([1]));
    const quoted: Annotation = { ...region, selectedText: "never sent" };
    await annotatePdf(new Uint8Array([1, 2]), [quoted], "annotations");
    const args = vi.mocked(invoke).mock.calls[0]![2]!;
    expect(args.form).toBe("annotations");
    expect(args.marks).toEqual([
      {
        page: 1,
        type: "region",
        color: "#3A7D44",
        opacity: 1,
        region: region.region,
        id: region.id,
        note: "private thoughts",
        createdAt: region.createdAt,
        updatedAt: region.updatedAt,
      },
    ]);
  });

  it("fails with the host's text and leaves no bytes behind", async () => {
    vi.mocked(invoke).mockRejectedValue(new Error("the document is encrypted"));
    await expect(annotatePdf(new Uint8Array([1]), [region])).rejects.toThrow("the document is encrypted");
    expect(globalThis.__kestBulk!.size).toBe(0);
  });
});
