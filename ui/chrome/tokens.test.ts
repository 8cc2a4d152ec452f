// Checks that the token sheet defines every token in both themes and keeps its two dark blocks alike.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const sheet = readFileSync(join(__dirname, "tokens.css"), "utf8");

/** The custom properties declared in the first rule whose selector is `selector`. */
function declarations(selector: string): Map<string, string> {
  const start = sheet.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no rule for ${selector}`);
  const body = sheet.slice(start + selector.length + 2, sheet.indexOf("}", start));
  const found = new Map<string, string>();
  for (const match of body.matchAll(/(--[\w-]+):\s*([^;]+);/g)) {
    found.set(match[1], match[2].replace(/\s+/g, " ").trim());
  }
  return found;
}

const themeColours = [
  "--bg", "--bg-soft", "--fg", "--secondary", "--muted", "--rule", "--rule-strong",
  "--accent", "--accent-soft", "--code-bg", "--code-fg", "--selection",
  "--fold-shadow", "--fold-line", "--shadow-sm", "--shadow", "--shadow-lg",
];

describe("design tokens", () => {
  const light = declarations(":root");
  const chosenDark = declarations(':root[data-theme="dark"]');
  const systemDark = declarations(":root:not([data-theme])");

  it("gives every theme colour and shadow a light and a dark value", () => {
    for (const name of themeColours) {
      expect(light.has(name), name).toBe(true);
      expect(chosenDark.has(name), name).toBe(true);
    }
    expect([...chosenDark.keys()].sort()).toEqual([...themeColours].sort());
  });

  it("uses the same dark values whether dark is chosen or follows the system", () => {
    expect(systemDark).toEqual(chosenDark);
  });

  it("keeps fonts, spacing, radii and layout sizes out of the theme", () => {
    for (const name of ["--font-serif", "--font-mono", "--space-4", "--radius", "--toolbar-h", "--fold-w", "--notes-w"]) {
      expect(light.has(name), name).toBe(true);
      expect(chosenDark.has(name), name).toBe(false);
    }
  });

  it("narrows the notes pane at the two breakpoints", () => {
    expect(sheet).toMatch(/@media \(max-width: 1100px\) \{\s*:root \{\s*--notes-w: 280px;/);
    expect(sheet).toMatch(/@media \(max-width: 880px\) \{\s*:root \{\s*--notes-w: 240px;/);
  });
});
