// The notices of a document just opened, stacked at the top of the viewer: a
// notice with a button waits for the user; one without fades after a while.
import { useEffect } from "preact/hooks";
import type { ArrivalNotice } from "./documentArrival";
import "./arrival.css";

/** How long a notice without a button stays. */
export const arrivalNoticeLifetimeMs = 12000;

export interface ArrivalNoticesProps {
  notices: ArrivalNotice[];
  onDismiss: (id: number) => void;
}

function ArrivalNoticeView({ notice, onDismiss }: { notice: ArrivalNotice; onDismiss: (id: number) => void }) {
  useEffect(() => {
    if (notice.action) return;
    const timer = setTimeout(() => onDismiss(notice.id), arrivalNoticeLifetimeMs);
    return () => clearTimeout(timer);
  }, [notice, onDismiss]);

  return (
    <div class="arrival-notice" role="status">
      <span class="arrival-notice-text">{notice.text}</span>
      {notice.action && (
        <button type="button" class="btn arrival-notice-action" onClick={notice.action.run}>
          {notice.action.label}
        </button>
      )}
      <button type="button" class="arrival-notice-close" title="Dismiss" aria-label="Dismiss" onClick={() => onDismiss(notice.id)}>
        ×
      </button>
    </div>
  );
}

export function ArrivalNotices({ notices, onDismiss }: ArrivalNoticesProps) {
  if (notices.length === 0) return null;
  return (
    <div class="arrival-notices">
      {notices.map((notice) => (
        <ArrivalNoticeView key={notice.id} notice={notice} onDismiss={onDismiss} />
      ))}
    </div>
  );
}
