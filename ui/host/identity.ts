// File identity in the host: fingerprints of granted files, hashed off the
// interface thread, and whether the files that marks were stored under still exist.
import { invoke } from "./bridge";

export interface Fingerprint {
  size: number;
  /** The file's modification time as "seconds.nanoseconds". */
  modified: string;
  /** SHA-256 of the bytes, lower-case hexadecimal. */
  sha256: string;
  /** A PDF's trailer /ID (permanent half, changing half) when it has one. */
  pdfId?: [string, string];
}

/**
 * The fingerprint of a file opened in a dialog. `known` is one stored earlier:
 * while the file's size and time still match it, the host answers it without
 * reading the file again.
 */
export function fingerprintFile(path: string, known?: Fingerprint | null): Promise<Fingerprint> {
  return invoke("identity", "fingerprint", known ? { path, known } : { path });
}

/** For each path, whether a regular file is there now. */
export async function filesExist(paths: string[]): Promise<boolean[]> {
  if (paths.length === 0) return [];
  const answer = await invoke<{ exists: boolean[] }>("identity", "exists", { paths });
  return answer.exists;
}
