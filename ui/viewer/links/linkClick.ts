// Whether a plain click on a link follows it: only when the active tool made nothing of the press.
import type { ToolMode } from "../../app/tools";

export interface PressOnLink {
  tool: ToolMode;
  /** The press landed on a mark (a highlight, region or stroke that the tool selects or erases). */
  onMark: boolean;
  /** The press landed on a word of the text layer, where the Highlight tool starts a highlight. */
  onWord: boolean;
  /** The pointer moved between press and release farther than a click allows (a drag makes a stroke or a region). */
  moved: boolean;
}

/** Pointer travel, in CSS pixels, that still counts as a click rather than a drag. */
export const clickSlop = 4;

export function plainClickFollowsLink({ tool, onMark, onWord, moved }: PressOnLink): boolean {
  if (moved) return false;
  switch (tool) {
    case "highlight":
      return !onWord;
    case "draw":
    case "erase":
      return !onMark;
    case "region":
      // Region presses pass over marks to the page; a click without a drag makes no region.
      return true;
  }
}
