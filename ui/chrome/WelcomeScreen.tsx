// The empty state of the viewer pane: the product's name, what it handles, the
// one way forward, and the files opened lately.
import { commandShortcut } from "./keyNames";
import { RecentFiles } from "./recent/RecentFiles";
import "./welcome.css";

export interface WelcomeScreenProps {
  onOpen: () => void;
  /** Opens a file picked from the recent files; without it no list is shown. */
  onOpenRecent?: (path: string) => void;
}

export function WelcomeScreen({ onOpen, onOpenRecent }: WelcomeScreenProps) {
  return (
    <div class="viewer-empty">
      <div class="welcome">
        <h1 class="welcome-mark">Kest</h1>
        <div class="welcome-meta">PDF · Image · Highlight · Draw · Region</div>
        <button type="button" class="btn" onClick={() => onOpen()}>
          Open a file
        </button>
        <div class="welcome-hint">{commandShortcut("O")} · drag &amp; drop</div>
        {onOpenRecent && <RecentFiles onOpen={onOpenRecent} />}
      </div>
    </div>
  );
}
