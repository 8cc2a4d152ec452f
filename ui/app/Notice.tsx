// A short message at the foot of the viewer about work that did not go through; it fades by itself or on a click.
import { useEffect } from "preact/hooks";
import type { Notice as NoticeValue } from "./workspace";
import "./notice.css";

/** How long a notice stays; the fade at its end is part of the animation in notice.css. */
export const noticeLifetimeMs = 6000;

export interface NoticeProps {
  notice: NoticeValue | null;
  onDismiss: (id: number) => void;
}

export function Notice({ notice, onDismiss }: NoticeProps) {
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => onDismiss(notice.id), noticeLifetimeMs);
    return () => clearTimeout(timer);
  }, [notice, onDismiss]);

  if (!notice) return null;
  return (
    <div key={notice.id} class="notice" role="status" title="Dismiss" onClick={() => onDismiss(notice.id)}>
      {notice.text}
    </div>
  );
}
