// The empty state of the viewer pane: the product's name, what it handles, and the one way forward.
import "./welcome.css";

export interface WelcomeScreenProps {
  onOpen: () => void;
}

export function WelcomeScreen({ onOpen }: WelcomeScreenProps) {
  return (
    <div class="viewer-empty">
      <div class="welcome">
        <h1 class="welcome-mark">Kest</h1>
        <div class="welcome-meta">PDF · Image · Highlight · Draw · Region</div>
        <button type="button" class="btn" onClick={() => onOpen()}>
          Open a file
        </button>
        <div class="welcome-hint">⌘O · drag &amp; drop</div>
      </div>
    </div>
  );
}
