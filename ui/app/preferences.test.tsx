// Preferences: the read rules of each key, the writes at mount and on change, and the theme on the root.
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mount } from "../chrome/testing/mount";
import {
  applyTheme,
  cycleTheme,
  readIndex,
  readPreferences,
  usePreferenceWriting,
  type PreferenceStorage,
  type Preferences,
} from "./preferences";

function memoryStorage(entries: Record<string, string> = {}) {
  const values = new Map(Object.entries(entries));
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  };
}

const root = document.documentElement;
afterEach(() => applyTheme("system"));

describe("reading a stored index", () => {
  it.each([
    [null, 1],
    ["0", 0],
    ["3", 3],
    ["2.9", 2],
    ["2px", 2],
    [" +2", 2],
    ["7", undefined],
    ["4", undefined],
    ["-1", undefined],
    ["abc", undefined],
    ["", undefined],
    ["px2", undefined],
  ])("%j reads as %j", (text, expected) => {
    expect(readIndex(text, 4)).toBe(expected);
  });
});

describe("readPreferences", () => {
  it("gives the defaults for an empty storage, and for no storage at all", () => {
    const defaults = { themeMode: "system", tool: "highlight", color: "#E8A547", brushIndex: 1, opacityIndex: 1 };
    expect(readPreferences(memoryStorage())).toEqual(defaults);
    expect(readPreferences(undefined)).toEqual(defaults);
  });

  it.each([
    ["kest.brush", "7", "brushIndex", 1],
    ["kest.brush", "-1", "brushIndex", 1],
    ["kest.brush", "abc", "brushIndex", 1],
    ["kest.brush", "", "brushIndex", 1],
    ["kest.brush", "2.9", "brushIndex", 2],
    ["kest.brush", "2px", "brushIndex", 2],
    ["kest.opacity", "3", "opacityIndex", 3],
    ["kest.opacity", "9", "opacityIndex", 1],
    ["kest.tool", "erase", "tool", "erase"],
    ["kest.tool", "paint", "tool", "highlight"],
    ["kest.tool", "Highlight", "tool", "highlight"],
    ["kest.color", "#FF80AB", "color", "#FF80AB"],
    ["kest.color", "teal", "color", "teal"],
    ["kest.color", "", "color", "#E8A547"],
    ["kest.theme", "dark", "themeMode", "dark"],
    ["kest.theme", "sepia", "themeMode", "sepia"],
    ["kest.theme", "", "themeMode", "system"],
  ] as const)("%s = %j gives %s %j", (key, stored, field, expected) => {
    expect(readPreferences(memoryStorage({ [key]: stored }))[field]).toBe(expected);
  });

  it("survives a storage that throws on every access", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {},
    };
    expect(readPreferences(broken).tool).toBe("highlight");
  });
});

describe("theme", () => {
  it("cycles system, light, dark and back, and leaves unknown modes for system", () => {
    expect(["system", "light", "dark", "sepia"].map(cycleTheme)).toEqual(["light", "dark", "system", "system"]);
  });

  it.each([
    ["system", "light dark", null],
    ["light", "light", "light"],
    ["dark", "dark", "dark"],
    ["sepia", "sepia", "sepia"],
  ])("%s sets the colour scheme %j and data-theme %j", (mode, scheme, attribute) => {
    applyTheme("dark");
    applyTheme(mode);
    expect(root.getAttribute("data-theme")).toBe(attribute);
    expect(root.style.colorScheme).toBe(scheme);
  });
});

describe("usePreferenceWriting", () => {
  /** A controller-shaped host: reads once at mount, keeps the values as state, writes them back. */
  function mountWith(storage: PreferenceStorage) {
    let set!: (next: Partial<Preferences>) => void;
    function Host() {
      const [preferences, setPreferences] = useState(() => readPreferences(storage));
      set = (next) => setPreferences((current) => ({ ...current, ...next }));
      usePreferenceWriting(preferences, storage);
      return null;
    }
    mount(<Host />);
    return (next: Partial<Preferences>) => act(() => set(next));
  }

  it("rewrites values that failed their check once at mount", () => {
    const storage = memoryStorage({ "kest.brush": "2px", "kest.opacity": "abc", "kest.tool": "paint" });
    mountWith(storage);
    expect(Object.fromEntries(storage.values)).toEqual({
      "kest.theme": "system",
      "kest.tool": "highlight",
      "kest.color": "#E8A547",
      "kest.brush": "2",
      "kest.opacity": "1",
    });
  });

  it("stores each change under its key and applies the theme to the root", () => {
    const storage = memoryStorage();
    const change = mountWith(storage);
    expect(root.hasAttribute("data-theme")).toBe(false);

    change({ themeMode: "dark", tool: "draw", color: "#40C4FF", brushIndex: 3, opacityIndex: 0 });
    expect(Object.fromEntries(storage.values)).toEqual({
      "kest.theme": "dark",
      "kest.tool": "draw",
      "kest.color": "#40C4FF",
      "kest.brush": "3",
      "kest.opacity": "0",
    });
    expect(root.getAttribute("data-theme")).toBe("dark");
  });

  it("keeps running when the storage refuses a write", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new Error("quota exceeded");
      },
    };
    const change = mountWith(full);
    change({ themeMode: "light" });
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^\[kest\] /), expect.any(Error));
    warn.mockRestore();
  });
});
