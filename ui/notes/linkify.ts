// Splits a note into plain runs and web links, so the note body can show links as links.

export type NoteRun = { type: "text"; text: string } | { type: "link"; href: string; label: string };

// Only lower-case schemes count. A link runs greedily to white space or "<", so
// punctuation written right after a URL belongs to it.
const linkPattern = /https?:\/\/[^\p{White_Space}<]+/gu;

export function linkify(text: string): NoteRun[] {
  const runs: NoteRun[] = [];
  let plainStart = 0;
  for (const match of text.matchAll(linkPattern)) {
    const start = match.index;
    if (start > plainStart) runs.push({ type: "text", text: text.slice(plainStart, start) });
    runs.push({ type: "link", href: match[0], label: match[0] });
    plainStart = start + match[0].length;
  }
  if (plainStart < text.length) runs.push({ type: "text", text: text.slice(plainStart) });
  return runs;
}
