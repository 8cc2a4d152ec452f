// What a page's links ask of the document view: go where a link leads, and say where that is.
import { createContext } from "preact";
import type { LinkTarget } from "./pageLinks";

/** A target inside the document; addresses go to the host instead. */
export type InternalTarget = Exclude<LinkTarget, { kind: "address" }>;

export interface LinkFollower {
  /** Goes to the target, remembering where the reader was; `fromPage` is the page holding the link. */
  follow(target: InternalTarget, fromPage: number): void;
  /** The page the target leads to, or null when it leads nowhere in this document. */
  pageOf(target: InternalTarget, fromPage: number): Promise<number | null>;
}

/** Provided by the document view; pages without it show no links. */
export const LinkFollowerContext = createContext<LinkFollower | null>(null);

/** What hovering a link shows: the page it leads to, or the address. */
export async function linkLabel(target: LinkTarget, fromPage: number, follower: LinkFollower): Promise<string | null> {
  if (target.kind === "address") return target.url.replace(/^mailto:/i, "");
  const page = await follower.pageOf(target, fromPage);
  return page === null ? null : `Page ${page}`;
}
