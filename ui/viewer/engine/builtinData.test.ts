import { afterEach, describe, expect, it, vi } from "vitest";
import { BuiltinDataFactory, builtinDataUrl } from "./builtinData";

afterEach(() => vi.unstubAllGlobals());

describe("builtinDataUrl", () => {
  it.each([
    ["cMapUrl", "Adobe-Japan1-UCS2.bcmap", true],
    ["cMapUrl", "UniGB-UTF16-H.bcmap", true],
    ["standardFontDataUrl", "FoxitSymbol.pfb", true],
    ["standardFontDataUrl", "LiberationSans-Regular.ttf", true],
    ["wasmUrl", "jbig2.wasm", true],
    ["wasmUrl", "openjpeg.wasm", true],
    // The scripting sandbox is never shipped.
    ["wasmUrl", "quickjs-eval.wasm", false],
    ["wasmUrl", "FoxitSymbol.pfb", false],
    ["iccUrl", "CGATS001Compat-v2-micro.icc", false],
  ])("%s %s: %s", (kind, name, shipped) => {
    const url = builtinDataUrl(kind, name);
    expect(url !== undefined).toBe(shipped);
    if (url) expect(url).toContain(name.replace(/\.[a-z]+$/, ""));
  });
});

describe("BuiltinDataFactory", () => {
  it("reads a shipped file as bytes, and fails for one that is not shipped or not served", async () => {
    const fetch = vi.fn(async (url: string) =>
      url.includes("jbig2") ? new Response(new Uint8Array([0, 97, 115, 109])) : new Response(null, { status: 404 }),
    );
    vi.stubGlobal("fetch", fetch);
    const factory = new BuiltinDataFactory();
    expect(await factory.fetch({ kind: "wasmUrl", filename: "jbig2.wasm" })).toEqual(new Uint8Array([0, 97, 115, 109]));
    await expect(factory.fetch({ kind: "wasmUrl", filename: "qcms_bg.wasm" })).rejects.toThrow("no built-in PDF data file qcms_bg.wasm");
    await expect(factory.fetch({ kind: "cMapUrl", filename: "78-H.bcmap" })).rejects.toThrow("404");
  });
});
