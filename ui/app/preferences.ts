// The five choices that outlive a run, kept as text in the web view's local storage, and the theme on the root.
import { useEffect, useLayoutEffect } from "preact/hooks";
import {
  brushSizes,
  defaultBrushIndex,
  defaultColor,
  defaultOpacityIndex,
  defaultTool,
  opacityLevels,
  type ToolMode,
} from "./tools";

/** "system" follows the operating system; a stored value outside the three names is kept as it is. */
export type ThemeMode = "system" | "light" | "dark" | (string & {});

export interface Preferences {
  themeMode: ThemeMode;
  tool: ToolMode;
  color: string;
  brushIndex: number;
  opacityIndex: number;
}

export const preferenceKeys = {
  themeMode: "kest.theme",
  tool: "kest.tool",
  color: "kest.color",
  brushIndex: "kest.brush",
  opacityIndex: "kest.opacity",
} as const satisfies Record<keyof Preferences, string>;

export type PreferenceStorage = Pick<Storage, "getItem" | "setItem">;

const toolModes: readonly ToolMode[] = ["highlight", "draw", "region", "erase"];

export const defaultPreferences: Preferences = {
  themeMode: "system",
  tool: defaultTool,
  color: defaultColor,
  brushIndex: defaultBrushIndex,
  opacityIndex: defaultOpacityIndex,
};

/**
 * The leading decimal integer of a stored index (white space and a sign may lead,
 * anything may follow the digits); a missing value reads as 1. The result is kept
 * only if it indexes a table of `count` entries.
 */
export function readIndex(text: string | null, count: number): number | undefined {
  const match = /^\s*([+-]?\d+)/.exec(text ?? "1");
  if (!match) return undefined;
  const index = Number.parseInt(match[1], 10);
  return index >= 0 && index < count ? index : undefined;
}

/** The preferences as stored, each value that fails its check replaced by its default. */
export function readPreferences(storage: PreferenceStorage | undefined = defaultStorage()): Preferences {
  const get = (key: string): string | null => {
    try {
      return storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  };
  const theme = get(preferenceKeys.themeMode);
  const tool = get(preferenceKeys.tool);
  const color = get(preferenceKeys.color);
  return {
    themeMode: theme || defaultPreferences.themeMode,
    tool: toolModes.find((mode) => mode === tool) ?? defaultPreferences.tool,
    color: color || defaultPreferences.color,
    brushIndex: readIndex(get(preferenceKeys.brushIndex), brushSizes.length) ?? defaultPreferences.brushIndex,
    opacityIndex: readIndex(get(preferenceKeys.opacityIndex), opacityLevels.length) ?? defaultPreferences.opacityIndex,
  };
}

/** The theme cycle of the toolbar's toggle and ⌘T: system, light, dark, and back to system. */
export function cycleTheme(mode: ThemeMode): ThemeMode {
  if (mode === "system") return "light";
  if (mode === "light") return "dark";
  return "system";
}

/** "system" leaves the choice to the operating system; any other mode is pinned on the root. */
export function applyTheme(mode: ThemeMode, root: HTMLElement = document.documentElement): void {
  if (mode === "system") {
    root.style.colorScheme = "light dark";
    root.removeAttribute("data-theme");
  } else {
    root.style.colorScheme = mode;
    root.setAttribute("data-theme", mode);
  }
}

/**
 * Applies the theme and stores every preference once at mount and again whenever
 * it changes, so that a value that failed its check is replaced in storage.
 */
export function usePreferenceWriting(
  preferences: Preferences,
  storage: PreferenceStorage | undefined = defaultStorage(),
): void {
  const { themeMode, tool, color, brushIndex, opacityIndex } = preferences;
  // Before the first paint, so the window never flashes in the other theme.
  useLayoutEffect(() => {
    applyTheme(themeMode);
    store(storage, preferenceKeys.themeMode, themeMode);
  }, [themeMode]);
  useEffect(() => store(storage, preferenceKeys.tool, tool), [tool]);
  useEffect(() => store(storage, preferenceKeys.color, color), [color]);
  useEffect(() => store(storage, preferenceKeys.brushIndex, String(brushIndex)), [brushIndex]);
  useEffect(() => store(storage, preferenceKeys.opacityIndex, String(opacityIndex)), [opacityIndex]);
}

function store(storage: PreferenceStorage | undefined, key: string, value: string): void {
  // A storage that refuses a write (full, or unavailable) costs the preference, not the session.
  try {
    storage?.setItem(key, value);
  } catch (error) {
    console.warn(`[kest] could not store the preference ${key}:`, error);
  }
}

function defaultStorage(): PreferenceStorage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}
