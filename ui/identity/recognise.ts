// Recognises an opened file by its content: its marks moved with it, a copy of a
// marked file, or a marked file changed in place since its marks were made.
import type { Fingerprint } from "../host/identity";
import type { FingerprintTable } from "./fingerprintTable";

export type Recognition =
  /** The marks of a file that is gone from `from` now belong to this path. */
  | { kind: "moved"; from: string; marks: number }
  /** `from` still holds the same content and `marks` marks that can be brought here. */
  | { kind: "copy"; from: string; marks: number }
  /** This path's marks were made on other content. */
  | { kind: "changed" }
  | { kind: "nothing" };

export interface RecogniseDeps {
  table: FingerprintTable;
  fingerprint(path: string, known: Fingerprint | null): Promise<Fingerprint>;
  filesExist(paths: string[]): Promise<boolean[]>;
}

function sameContent(a: Fingerprint, b: Fingerprint): boolean {
  return a.size === b.size && a.sha256 === b.sha256;
}

export async function recognise(path: string, deps: RecogniseDeps): Promise<Recognition> {
  const { table } = deps;
  const stored = await table.get(path);
  const print = await deps.fingerprint(path, stored);
  const own = await table.marksOf(path);
  // The stored print follows the file, so a change is told once and a later
  // move or copy is recognised by the content the file has now.
  const keep = () => (stored && stored.modified === print.modified && sameContent(stored, print) ? null : table.put(path, print));

  if (own > 0) {
    await keep();
    return stored && !sameContent(stored, print) ? { kind: "changed" } : { kind: "nothing" };
  }

  const twins = await deps.table.markedTwins(print, path);
  await keep();
  if (twins.length === 0) return { kind: "nothing" };
  const present = await deps.filesExist(twins.map((twin) => twin.filePath));
  const gone = twins.find((_, index) => !present[index]);
  if (gone) {
    await table.moveMarks(gone.filePath, path);
    return { kind: "moved", from: gone.filePath, marks: gone.marks };
  }
  const [copy] = twins;
  return { kind: "copy", from: copy!.filePath, marks: copy!.marks };
}
