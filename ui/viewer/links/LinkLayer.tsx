// A page's links: invisible anchors over the page that follow internal targets in the view and hand addresses to the host.
// A plain click follows a link only where the active tool makes nothing of the press;
// with Ctrl held (or with the middle button) a link is followed in any tool.
import { useContext, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { ToolMode } from "../../app/tools";
import type { PdfPageInfo } from "../document/loadPdf";
import { snapWordAt } from "../highlight/snapWordAt";
import { clickSlop, plainClickFollowsLink } from "./linkClick";
import { LinkFollowerContext, linkLabel, type LinkFollower } from "./linkFollower";
import { linkAt, readPageLinks, type PageLink } from "./pageLinks";
import "./links.css";

export interface LinkLayerProps {
  page: PdfPageInfo;
  pageNumber: number;
  tool: ToolMode;
}

interface ShownLink extends PageLink {
  label: string | null;
}

// A PDF page's marks layer bears "over-mark" exactly while a mark it reaches lies under the pointer.
const markSelector = ".marks-layer.over-mark, .ann-region, .paint-hit-box";

export function LinkLayer(props: LinkLayerProps) {
  const follower = useContext(LinkFollowerContext);
  return follower ? <PageLinkLayer {...props} follower={follower} /> : null;
}

function PageLinkLayer({ page, pageNumber, tool, follower }: LinkLayerProps & { follower: LinkFollower }) {
  const [links, setLinks] = useState<ShownLink[]>([]);
  const layer = useRef<HTMLDivElement>(null);
  const latest = useRef({ links, tool, follower, pageNumber });
  latest.current = { links, tool, follower, pageNumber };

  useEffect(() => {
    let cancelled = false;
    (async () => {
      const found = await readPageLinks(page.proxy);
      if (cancelled || found.length === 0) return setLinks([]);
      const labels = await Promise.all(found.map((link) => linkLabel(link.target, pageNumber, follower).catch(() => null)));
      if (!cancelled) setLinks(found.map((link, index) => ({ ...link, label: labels[index] ?? null })));
    })().catch((error: unknown) => console.debug("[kest] page links could not be read:", pageNumber, error));
    return () => {
      cancelled = true;
    };
  }, [page.proxy, pageNumber, follower]);

  // The frame's own pointer events decide what a click on a link means under the active tool.
  useLayoutEffect(() => {
    const frame = layer.current!.parentElement!;
    let press: { x: number; y: number; link: ShownLink; follows: (moved: boolean) => boolean } | null = null;
    let hovered: ShownLink | null = null;

    const hit = (event: MouseEvent): ShownLink | null => {
      const box = frame.getBoundingClientRect();
      if (!(box.width > 0 && box.height > 0)) return null;
      return linkAt(latest.current.links, (event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height) as ShownLink | null;
    };

    const go = (link: ShownLink) => {
      if (link.target.kind !== "address") return latest.current.follower.follow(link.target, latest.current.pageNumber);
      // The anchor's own click takes the address the way a link in a note does: through the host, as the user's gesture.
      const index = latest.current.links.indexOf(link);
      layer.current?.querySelectorAll<HTMLAnchorElement>("a")[index]?.click();
    };

    const onPointerDown = (event: PointerEvent) => {
      press = null;
      const link = hit(event);
      if (!link) return;
      if (event.ctrlKey || event.button === 1) {
        // The tools never see a press meant for the link.
        event.stopPropagation();
        if (event.button === 1) event.preventDefault();
        return;
      }
      if (event.button !== 0) return;
      const target = event.target as Element;
      const { tool } = latest.current;
      const textLayer = frame.querySelector(".pdf-text-layer");
      const onWord = tool === "highlight" && !!textLayer?.contains(target) && snapWordAt(event.clientX, event.clientY, textLayer) !== null;
      const onMark = !!target.closest?.(markSelector);
      press = { x: event.clientX, y: event.clientY, link, follows: (moved) => plainClickFollowsLink({ tool, onMark, onWord, moved }) };
    };

    const onClick = (event: MouseEvent) => {
      // An armed anchor took the click itself.
      if (layer.current?.contains(event.target as Node)) return;
      const link = hit(event);
      const pressed = press;
      press = null;
      if (!link) return;
      if (event.ctrlKey) return go(link);
      if (!pressed || pressed.link !== link) return;
      const moved = Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) > clickSlop;
      if (pressed.follows(moved)) go(link);
    };

    const onAuxClick = (event: MouseEvent) => {
      if (event.button !== 1) return;
      const link = hit(event);
      if (link) {
        event.preventDefault();
        go(link);
      }
    };

    // The link under the pointer names where it leads, whatever the tool.
    const onPointerMove = (event: PointerEvent) => {
      const link = hit(event);
      if (link === hovered) return;
      hovered = link;
      if (link?.label) frame.title = link.label;
      else frame.removeAttribute("title");
    };
    const onPointerLeave = () => {
      hovered = null;
      frame.removeAttribute("title");
    };

    frame.addEventListener("pointerdown", onPointerDown, { capture: true });
    frame.addEventListener("click", onClick);
    frame.addEventListener("auxclick", onAuxClick);
    frame.addEventListener("pointermove", onPointerMove, { passive: true });
    frame.addEventListener("pointerleave", onPointerLeave);
    return () => {
      frame.removeEventListener("pointerdown", onPointerDown, { capture: true });
      frame.removeEventListener("click", onClick);
      frame.removeEventListener("auxclick", onAuxClick);
      frame.removeEventListener("pointermove", onPointerMove);
      frame.removeEventListener("pointerleave", onPointerLeave);
      frame.removeAttribute("title");
    };
  }, []);

  return (
    <div ref={layer} class="pdf-link-layer">
      {links.map((link, index) => {
        const style = {
          left: `${link.rect.x * 100}%`,
          top: `${link.rect.y * 100}%`,
          width: `${link.rect.width * 100}%`,
          height: `${link.rect.height * 100}%`,
        };
        const { target } = link;
        if (target.kind === "address") {
          return (
            <a key={index} class="pdf-link" style={style} href={target.url} target="_blank" rel="noopener noreferrer" title={link.label ?? undefined} />
          );
        }
        return (
          <a
            key={index}
            class="pdf-link"
            style={style}
            role="link"
            title={link.label ?? undefined}
            onClick={(event) => {
              event.preventDefault();
              follower.follow(target, pageNumber);
            }}
          />
        );
      })}
    </div>
  );
}
