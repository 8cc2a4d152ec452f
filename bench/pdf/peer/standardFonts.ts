// The engine's standard fonts, inlined into the reference viewer's bundle as data: URLs.
const inlined = import.meta.glob("../../../node_modules/pdfjs-dist/standard_fonts/*.{pfb,ttf}", {
  query: "?url",
  import: "default",
  eager: true,
}) as Record<string, string>;

const byName = new Map(Object.entries(inlined).map(([path, url]) => [path.slice(path.lastIndexOf("/") + 1), url]));

/** The bytes of a standard font file by its name, or undefined when the engine has no such file. */
export function standardFontData(fileName: string): Uint8Array | undefined {
  const url = byName.get(fileName);
  if (!url) return undefined;
  const binary = atob(url.slice(url.indexOf(",") + 1));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}
