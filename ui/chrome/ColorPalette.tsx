// The mark colours: the muted swatches always, the bright ones in a popover that any press elsewhere or Escape closes.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { brightPalette, mutedPalette, type PaletteEntry } from "../app/tools";
import { classNames } from "./classNames";

export interface ColorPaletteProps {
  color: string;
  onColorChange: (color: string) => void;
}

export function ColorPalette({ color, onColorChange }: ColorPaletteProps) {
  const [open, setOpen] = useState(false);
  const group = useRef<HTMLDivElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const inBright = brightPalette.some((entry) => entry.value.toLowerCase() === color.toLowerCase());

  // Watch the whole document only while the popover is open. The press is not
  // consumed: one click on a tool both closes the popover and picks the tool.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!group.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    // Capture phase: a view that stops or cancels the press must not keep the popover open.
    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("keydown", onKey, true);
    };
  }, [open]);

  // The popover hangs below the group, also while the bar scrolls or the window resizes.
  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      if (!group.current || !popover.current) return;
      const box = group.current.getBoundingClientRect();
      popover.current.style.top = `${box.bottom + 10}px`;
      popover.current.style.left = `${box.left + box.width / 2}px`;
    };
    place();
    window.addEventListener("resize", place);
    document.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      document.removeEventListener("scroll", place, true);
    };
  }, [open]);

  const swatch = (entry: PaletteEntry, bright: boolean) => (
    <button
      type="button"
      key={entry.value}
      class={classNames("swatch", bright && "swatch-bright", color === entry.value && "active")}
      style={{ backgroundColor: entry.value }}
      title={entry.name}
      aria-label={entry.name}
      {...(bright
        ? { role: "menuitemradio", "aria-checked": color === entry.value }
        : { "aria-pressed": color === entry.value })}
      onClick={() => {
        onColorChange(entry.value);
        if (bright) setOpen(false);
      }}
    />
  );

  return (
    <div class="palette" role="group" aria-label="Color" ref={group}>
      {mutedPalette.map((entry) => swatch(entry, false))}
      <button
        type="button"
        class={classNames("palette-toggle", open && "open", inBright && "in-bright")}
        title="More highlighter colors"
        aria-label="More highlighter colors"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((wasOpen) => !wasOpen)}
      >
        ▾
      </button>
      {open && (
        <div class="bright-palette" role="menu" ref={popover} aria-label="More highlighter colors">
          {brightPalette.map((entry) => swatch(entry, true))}
        </div>
      )}
    </div>
  );
}
