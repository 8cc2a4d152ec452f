// A number that changes whenever the colours of the theme may have changed: the theme setting or the system's appearance.
import { useEffect, useState } from "preact/hooks";

export function useThemeChanges(): number {
  const [changes, setChanges] = useState(0);
  useEffect(() => {
    const bump = () => setChanges((count) => count + 1);
    const themeSetting = new MutationObserver(bump);
    themeSetting.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
    const appearance = typeof matchMedia === "function" ? matchMedia("(prefers-color-scheme: dark)") : null;
    appearance?.addEventListener("change", bump);
    return () => {
      themeSetting.disconnect();
      appearance?.removeEventListener("change", bump);
    };
  }, []);
  return changes;
}
