// The /NM entries of annotation objects, read from the document's bytes: the
// engine does not hand them over, and they carry the ids of marks that left Kest.
const delimiters = " \t\r\n\f\0()<>[]{}/%";

function readLiteral(text: string, at: number): string | null {
  let depth = 1;
  let value = "";
  for (let i = at + 1; i < text.length; i++) {
    const c = text[i]!;
    if (c === "\\") {
      value += text[++i] ?? "";
      continue;
    }
    if (c === "(") depth++;
    if (c === ")" && --depth === 0) return value;
    value += c;
  }
  return null;
}

function readHex(text: string, at: number): string | null {
  const end = text.indexOf(">", at);
  if (end < 0) return null;
  const digits = text.slice(at + 1, end).replace(/\s+/g, "");
  if (!/^[0-9a-fA-F]*$/.test(digits)) return null;
  let value = "";
  for (let i = 0; i < digits.length; i += 2) value += String.fromCharCode(Number.parseInt(digits.slice(i, i + 2).padEnd(2, "0"), 16));
  return value;
}

// How far back from an /NM its object's header may stand; annotation dictionaries are small.
const objectReach = 4096;

/**
 * Maps the engine's annotation ids ("12R", or "12R3" for generation 3) to the
 * /NM text of the object that holds it. Objects packed in object streams are
 * compressed and not found; their annotations are matched by their geometry.
 */
export function findNameTags(bytes: Uint8Array): Map<string, string> {
  const names = new Map<string, string>();
  const text = new TextDecoder("latin1").decode(bytes);
  let at = text.indexOf("/NM");
  while (at >= 0) {
    const next = text[at + 3];
    if (next !== undefined && !delimiters.includes(next)) {
      at = text.indexOf("/NM", at + 3);
      continue;
    }
    let valueAt = at + 3;
    while (/\s/.test(text[valueAt] ?? "")) valueAt++;
    const value = text[valueAt] === "(" ? readLiteral(text, valueAt) : text[valueAt] === "<" ? readHex(text, valueAt) : null;
    const before = text.slice(Math.max(0, at - objectReach), at);
    const header = [...before.matchAll(/(\d+)\s+(\d+)\s+obj\b/g)].pop();
    if (value !== null && header && !before.slice(header.index).includes("endobj")) {
      const gen = Number(header[2]);
      // Later definitions (incremental updates) come later in the file and win.
      names.set(gen === 0 ? `${header[1]}R` : `${header[1]}R${gen}`, value);
    }
    at = text.indexOf("/NM", at + 3);
  }
  return names;
}
