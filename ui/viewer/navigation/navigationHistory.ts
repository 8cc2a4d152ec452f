// Where the reader was before each jump (a link, an outline entry, a typed page), for Alt+Left and Alt+Right.
import type { DocumentPosition } from "./documentPosition";

/** Old places beyond this are forgotten: nobody walks back hundreds of jumps. */
const limit = 100;

export class NavigationHistory {
  private readonly backStack: DocumentPosition[] = [];
  private readonly forwardStack: DocumentPosition[] = [];

  /** A jump leaves `from`; whatever lay ahead of it is no longer reachable. */
  record(from: DocumentPosition): void {
    this.backStack.push(from);
    if (this.backStack.length > limit) this.backStack.shift();
    this.forwardStack.length = 0;
  }

  /** The place to return to from `here`, or null when there is none; `here` becomes the way forward. */
  back(here: DocumentPosition): DocumentPosition | null {
    const target = this.backStack.pop();
    if (target) this.forwardStack.push(here);
    return target ?? null;
  }

  forward(here: DocumentPosition): DocumentPosition | null {
    const target = this.forwardStack.pop();
    if (target) this.backStack.push(here);
    return target ?? null;
  }

  clear(): void {
    this.backStack.length = 0;
    this.forwardStack.length = 0;
  }
}
