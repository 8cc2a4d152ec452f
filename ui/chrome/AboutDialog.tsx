// The About box: a modal card over the whole window, closed by its button or a click beside it.
import "./about.css";

export interface AboutDialogProps {
  onClose: () => void;
}

export function AboutDialog({ onClose }: AboutDialogProps) {
  return (
    <div class="modal-overlay" onClick={() => onClose()}>
      <div
        class="modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby="about-title"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 id="about-title">Kest</h2>
        <div class="meta">v0.1.0 · Zedozevidiraror</div>
        <p class="body">
          PDF and image annotation. Highlight text, paint freehand, mark regions, and write side notes that find their
          way back to your markings.
        </p>
        <p class="credit">Dedicated to everyone who reads with a pencil in hand.</p>
        <button type="button" class="btn" onClick={() => onClose()}>
          Close
        </button>
      </div>
    </div>
  );
}
