// What the user is told once an import has run.
export function importSummary(imported: number, skipped: string[]): string {
  const done = `Imported ${imported} ${imported === 1 ? "annotation" : "annotations"}.`;
  if (skipped.length === 0) return done;
  const shown = skipped.slice(0, 3).join("; ");
  const more = skipped.length > 3 ? `; and ${skipped.length - 3} more` : "";
  return `${done} Skipped ${skipped.length}: ${shown}${more}.`;
}
