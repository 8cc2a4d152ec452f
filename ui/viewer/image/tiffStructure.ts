// Recognises TIFF bytes, which go to the host's decoder: the web view has none of its own.

/** "II*\0" (little-endian) or "MM\0*" (big-endian). */
export function isTiff(bytes: Uint8Array): boolean {
  if (bytes.length < 8) return false;
  const [a, b, c, d] = bytes;
  return (a === 0x49 && b === 0x49 && c === 42 && d === 0) || (a === 0x4d && b === 0x4d && c === 0 && d === 42);
}
