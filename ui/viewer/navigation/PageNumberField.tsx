// The page indicator "{current} / {count}", which turns into a field for a page number when clicked.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import "./navigation.css";

/** The page a typed text asks for, clamped to the document; null when it holds no number. */
export function typedPage(text: string, count: number): number | null {
  const match = /^\s*[+-]?\d+/.exec(text);
  if (!match) return null;
  return Math.min(count, Math.max(1, Number.parseInt(match[0], 10)));
}

export interface PageNumberFieldProps {
  current: number;
  count: number;
  onGo: (page: number) => void;
}

export function PageNumberField({ current, count, onGo }: PageNumberFieldProps) {
  const [editing, setEditing] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    if (!editing) return;
    input.current?.focus();
    input.current?.select();
  }, [editing]);

  if (!editing) {
    return (
      <button type="button" class="label page-indicator" title="Go to page" onClick={() => setEditing(true)}>
        {current} / {count}
      </button>
    );
  }

  const finish = (go: boolean) => {
    const page = go ? typedPage(input.current?.value ?? "", count) : null;
    setEditing(false);
    if (page !== null) onGo(page);
  };

  return (
    <span class="label page-indicator editing">
      <input
        ref={input}
        class="page-number-input"
        type="text"
        inputMode="numeric"
        aria-label="Page number"
        defaultValue={String(current)}
        style={{ "--digits": String(count).length }}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            finish(true);
          } else if (event.key === "Escape") {
            // The window's Escape (clear the selection) is not meant by cancelling a page number.
            event.preventDefault();
            event.stopPropagation();
            finish(false);
          }
        }}
        onBlur={() => finish(false)}
      />
      {" / "}
      {count}
    </span>
  );
}
