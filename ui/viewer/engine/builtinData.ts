// The PDF engine's data files (character maps, standard fonts, image decoders), shipped among the interface's own files.

type UrlTable = Record<string, string>;

// Each file becomes a built-in file of its own under /assets/ with a hashed name,
// so the engine cannot find them by folder and name; this table finds them.
const cMaps = import.meta.glob("../../../node_modules/pdfjs-dist/cmaps/*.bcmap", {
  query: "?url",
  import: "default",
  eager: true,
}) as UrlTable;
const standardFonts = import.meta.glob(
  "../../../node_modules/pdfjs-dist/standard_fonts/*.{pfb,ttf}",
  { query: "?url", import: "default", eager: true },
) as UrlTable;
// Decoders of JBIG2 (scanned pages) and JPEG 2000 images. Colour management and
// the scripting sandbox are left out: scripting is never run.
const wasm = import.meta.glob("../../../node_modules/pdfjs-dist/wasm/{jbig2,openjpeg}.wasm", {
  query: "?url",
  import: "default",
  eager: true,
}) as UrlTable;

function byFileName(table: UrlTable): Map<string, string> {
  return new Map(Object.entries(table).map(([path, url]) => [path.slice(path.lastIndexOf("/") + 1), url]));
}

const tables: Record<string, Map<string, string>> = {
  cMapUrl: byFileName(cMaps),
  standardFontDataUrl: byFileName(standardFonts),
  wasmUrl: byFileName(wasm),
};

/** The URL of a built-in data file, by the engine's kind of file and its file name. */
export function builtinDataUrl(kind: string, fileName: string): string | undefined {
  return tables[kind]?.get(fileName);
}

/**
 * Answers the engine's requests for data files from the built-in files. The
 * engine constructs it itself and calls `fetch` from the page's thread.
 */
export class BuiltinDataFactory {
  async fetch({ kind, filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    const url = builtinDataUrl(kind, filename);
    if (!url) throw new Error(`no built-in PDF data file ${filename}`);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`built-in PDF data file ${filename}: ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }
}
