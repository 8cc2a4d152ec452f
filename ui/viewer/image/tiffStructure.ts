// Recognises TIFF bytes and checks that their directories lie inside the file before a decoder walks them.

/** "II*\0" (little-endian) or "MM\0*" (big-endian). */
export function isTiff(bytes: Uint8Array): boolean {
  if (bytes.length < 8) return false;
  const [a, b, c, d] = bytes;
  return (a === 0x49 && b === 0x49 && c === 42 && d === 0) || (a === 0x4d && b === 0x4d && c === 0 && d === 42);
}

/** Bytes per value of each TIFF field type (1 BYTE … 13 IFD). */
const typeSizes: Readonly<Record<number, number>> = { 1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8, 13: 4 };
/** Tags whose values point at further directories (sub-images, Exif, GPS). */
const directoryTags = new Set([330, 34665, 34853]);
const maxDepth = 4;
const maxDirectories = 100_000;

export class DamagedTiffError extends Error {
  override name = "DamagedTiffError";
}

/**
 * Walks the chain of pages and the directories they point at, and throws when
 * an offset leaves the file, a value claims more bytes than the file holds, or
 * a chain comes back on itself. A decoder trusts all of these and would read
 * past the end or loop for ever on such a file. Returns the number of pages.
 */
export function checkTiffStructure(bytes: Uint8Array): number {
  if (!isTiff(bytes)) throw new DamagedTiffError("not a TIFF file");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const little = bytes[0] === 0x49;
  const u16 = (at: number) => view.getUint16(at, little);
  const u32 = (at: number) => view.getUint32(at, little);
  const seen = new Set<number>();
  const fits = (at: number, length: number) => at >= 8 && at + length <= bytes.length;

  const walk = (offset: number, depth: number): number => {
    if (seen.has(offset)) throw new DamagedTiffError("a directory of the file refers back to itself");
    if (seen.size >= maxDirectories) throw new DamagedTiffError("the file holds too many directories");
    seen.add(offset);
    if (!fits(offset, 2)) throw new DamagedTiffError("a directory lies outside the file");
    const count = u16(offset);
    if (!fits(offset, 2 + count * 12 + 4)) throw new DamagedTiffError("a directory runs past the end of the file");
    for (let i = 0; i < count; i++) {
      const entry = offset + 2 + i * 12;
      const tag = u16(entry);
      const size = typeSizes[u16(entry + 2)];
      if (size === undefined) continue;
      const values = u32(entry + 4);
      const inline = values * size <= 4;
      if (!inline && !fits(u32(entry + 8), values * size)) throw new DamagedTiffError("a field's values lie outside the file");
      if (directoryTags.has(tag) && depth < maxDepth && size === 4) {
        for (let j = 0; j < values; j++) walk(inline ? u32(entry + 8) : u32(u32(entry + 8) + 4 * j), depth + 1);
      }
    }
    return u32(offset + 2 + count * 12);
  };

  let pages = 0;
  for (let next = u32(4); next !== 0; pages++) next = walk(next, 0);
  if (pages === 0) throw new DamagedTiffError("the file holds no pages");
  return pages;
}
