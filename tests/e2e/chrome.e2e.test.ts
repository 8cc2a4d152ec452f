// The window's look and its commands in the real web view: tokens in both themes,
// the width breakpoints, About, the search shortcut, and preferences across runs.
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { writeTextPdf } from "./fixtures/pdf";
import { Kest, newProfile } from "./support/kest";
import { boxOf, openThroughDialog } from "./support/page";
import { appLocalStorage, PlainRun, readItem, until, writeItem } from "./support/plainRun";

const themes = {
  light: { "--bg": "#f5f2ea", "--fg": "#2a261f", "--muted": "#9a9080", "--rule": "#9a908040", "--accent": "#8b4a2a" },
  dark: { "--bg": "#1a1815", "--fg": "#e8e4d8", "--muted": "#6a6256", "--rule": "#6a625666", "--accent": "#d4a070" },
};
const resolved = {
  light: { body: "rgb(245, 242, 234)", text: "rgb(42, 38, 31)", count: "rgb(154, 144, 128)" },
  dark: { body: "rgb(26, 24, 21)", text: "rgb(232, 228, 216)", count: "rgb(106, 98, 86)" },
};

function styleSnapshot(kest: Kest, tokens: string[]) {
  return kest.execute<{
    theme: string | null;
    scheme: string;
    tokens: Record<string, string>;
    body: string;
    text: string;
    count: string;
  }>(
    `const root = getComputedStyle(document.documentElement);
     return {
       theme: document.documentElement.getAttribute('data-theme'),
       scheme: document.documentElement.style.colorScheme,
       tokens: Object.fromEntries(arguments[0].map((t) => [t, root.getPropertyValue(t).trim()])),
       body: getComputedStyle(document.body).backgroundColor,
       text: getComputedStyle(document.querySelector('.notes-title')).color,
       count: getComputedStyle(document.querySelector('.notes-count')).color,
     };`,
    tokens,
  );
}

/** What the layout looks like at the current width: nothing here may scroll the document. */
function layoutSnapshot(kest: Kest) {
  return kest.execute<{
    width: number;
    notes: number;
    search: { display: string; width: number };
    toolbar: { gap: string; left: string; right: string };
    documentScrolls: boolean;
    appFits: boolean;
    endsInReach: boolean;
    searchGivesWayFirst: boolean;
  }>(
    `const el = document.documentElement, bar = getComputedStyle(document.querySelector('.toolbar'));
     const search = document.querySelector('.search');
     return {
       width: innerWidth,
       notes: document.querySelector('.notes-pane').getBoundingClientRect().width,
       search: { display: getComputedStyle(search).display, width: search.getBoundingClientRect().width },
       toolbar: { gap: bar.columnGap, left: bar.paddingLeft, right: bar.paddingRight },
       documentScrolls: el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight
         || document.body.scrollWidth > document.body.clientWidth || document.body.scrollHeight > document.body.clientHeight
         || scrollX !== 0 || scrollY !== 0,
       appFits: Math.abs(document.querySelector(".app").getBoundingClientRect().height - innerHeight) < 0.5,
       // Title, Open, the search field, both exports and the theme toggle stay inside the window whatever the tools need.
       endsInReach: [...document.querySelectorAll('.toolbar > *:not(.toolbar-tools, .toolbar-spacer)')]
         .every((e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.left >= 0 && r.right <= innerWidth; }),
       // The tools row scrolls only once the search field is down to its narrowest.
       searchGivesWayFirst: (() => {
         const row = document.querySelector('.toolbar-tools-row');
         return row.scrollWidth <= row.clientWidth + 0.5 || Math.abs(search.getBoundingClientRect().width - 140) < 0.5;
       })(),
     };`,
  );
}

describe("window chrome in the real web view", () => {
  let kest: Kest;
  let pdf: string;
  beforeAll(async () => {
    kest = await Kest.launch();
    pdf = writeTextPdf(join(kest.profile.root, "paper.pdf"), ["The quick brown fox, jumps over", "Second page"]);
  });
  afterAll(async () => {
    await kest?.quit();
  });

  it("swaps the token values at the root when the theme toggle is clicked", async () => {
    const names = Object.keys(themes.light);
    // Start-up follows the system: no attribute, both schemes offered.
    expect(await styleSnapshot(kest, names)).toMatchObject({ theme: null, scheme: "light dark" });
    for (const theme of ["light", "dark"] as const) {
      await kest.click(".theme-toggle");
      await kest.waitFor(`document.documentElement.getAttribute('data-theme') === '${theme}'`);
      expect(await kest.execute("return document.querySelector('.theme-toggle').title")).toBe(`Theme: ${theme}`);
      expect(await styleSnapshot(kest, names)).toEqual({ theme, scheme: theme, tokens: themes[theme], ...resolved[theme] });
    }
    await kest.click(".theme-toggle");
    await kest.waitFor("!document.documentElement.hasAttribute('data-theme')");
  });

  it("opens About from the title; a click on its text keeps it, Escape or a click beside it closes it", async () => {
    await kest.click(".toolbar-title");
    await kest.waitFor("document.querySelector('.modal-overlay')");
    expect(await kest.execute("return document.querySelector('.modal .meta').textContent")).toBe("v0.1.0 · Zedozevidiraror");
    await kest.click(".modal .body");
    await new Promise((r) => setTimeout(r, 200));
    expect(await kest.execute("return !!document.querySelector('.modal-overlay')")).toBe(true);
    kest.keys("Escape");
    await kest.waitFor("!document.querySelector('.modal-overlay')");

    await kest.click(".toolbar-title");
    await kest.waitFor("document.querySelector('.modal-overlay')");
    await kest.clickAt(120, 600);
    await kest.waitFor("!document.querySelector('.modal-overlay')");
  });

  it("focuses the search field and selects its text on Control+F, from a note's editor too", async () => {
    await openThroughDialog(kest, pdf);
    await kest.waitFor("document.querySelector('.pdf-text-layer span')");
    // A region to write a note on, and to make the export buttons appear.
    await kest.click('.segmented button[title^="Drag"]');
    const page = await boxOf(kest, ".page-frame");
    await kest.pointer(
      ["move", page.left + page.width * 0.2, page.top + 300],
      ["down"],
      ["move", page.left + page.width * 0.5, page.top + 360],
      ["up"],
    );
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");

    kest.keys("ctrl+f");
    await kest.waitFor("document.activeElement?.matches('.search input')");
    kest.typeText("zzz");
    await kest.waitFor("document.querySelector('.notes-count').textContent === '0 / 1'");
    kest.keys("ctrl+a", "BackSpace");
    await kest.waitFor("document.querySelectorAll('.note-card').length === 1");
    // Spaces alone do not filter, so the card stays listed.
    kest.typeText("  ");

    await kest.click(".note-card .placeholder");
    await kest.waitFor("document.activeElement?.matches('.note-edit textarea')");
    kest.keys("ctrl+f");
    await kest.waitFor("document.activeElement?.matches('.search input')");
    expect(
      await kest.execute("const i = document.activeElement; return [i.value, i.selectionStart, i.selectionEnd]"),
    ).toEqual(["  ", 0, 2]);
    kest.keys("BackSpace");
    await kest.waitFor("document.querySelector('.search input').value === ''");
  });

  it("applies the breakpoints at exactly 1100 and 880 px, keeps the search field in reach and never scrolls the document", async () => {
    // The widest bar: Draw shows the brush sizes, and a mark shows both exports.
    // D chooses Draw wherever the tools row is scrolled, once no text field has the keys.
    await kest.click(".notes-title");
    kest.keys("d");
    await kest.waitFor("document.querySelector('.brushes') && document.querySelectorAll('.toolbar .btn-ghost').length === 3");
    const wide = { gap: "12px", left: "80px", right: "24px" };
    // Too narrow for every control: the field is at its narrowest and the tools scroll.
    const narrowest = { display: "flex", width: 140 };
    const cases = [
      { width: 1280, notes: 340, search: narrowest, toolbar: wide },
      { width: 1101, notes: 340, search: narrowest, toolbar: wide },
      { width: 1100, notes: 280, search: narrowest, toolbar: wide },
      { width: 881, notes: 280, search: narrowest, toolbar: wide },
      { width: 880, notes: 240, search: narrowest, toolbar: { gap: "8px", left: "80px", right: "12px" } },
    ];
    try {
      for (const expected of cases) {
        await kest.session.setWindowRect({ width: expected.width, height: 840 });
        await kest.waitFor(`innerWidth === ${expected.width}`);
        expect(await layoutSnapshot(kest)).toEqual({
          ...expected,
          documentScrolls: false,
          appFits: true,
          endsInReach: true,
          searchGivesWayFirst: true,
        });
        // A real click on the field types into it: nothing covers it.
        await kest.click(".notes-title");
        await kest.click(".search");
        await kest.waitFor("document.activeElement?.matches('.search input')");
      }
    } finally {
      await kest.session.setWindowRect({ width: 1280, height: 840 });
    }
  });

  it("gives the search field its full width when the tools leave room, and narrows it before the tools scroll", async () => {
    // Erase shows no brush sizes: the tools need less room.
    await kest.click(".notes-title");
    kest.keys("e");
    await kest.waitFor("!document.querySelector('.brushes')");
    // The window width at which every control fits with the field at full width and no spare room.
    const needed = () =>
      kest.execute<number>("return innerWidth - document.querySelector('.toolbar-spacer').getBoundingClientRect().width");
    const fieldWidth = () => kest.execute<number>("return document.querySelector('.search').getBoundingClientRect().width");
    const rowScrolls = () =>
      kest.execute<boolean>("const row = document.querySelector('.toolbar-tools-row'); return row.scrollWidth > row.clientWidth + 0.5;");
    try {
      await kest.session.setWindowRect({ width: 1500, height: 840 });
      await kest.waitFor("innerWidth === 1500");
      const full = Math.ceil(await needed());
      expect(full).toBeGreaterThan(1101);
      expect(full).toBeLessThan(1500);
      expect(await fieldWidth()).toBe(220);
      // 40 px short of room: the field gives them up and the tools stay whole.
      await kest.session.setWindowRect({ width: full - 40, height: 840 });
      await kest.waitFor(`innerWidth === ${full - 40}`);
      const narrowed = await fieldWidth();
      expect(narrowed).toBeGreaterThan(178);
      expect(narrowed).toBeLessThan(182);
      expect(await rowScrolls()).toBe(false);
    } finally {
      await kest.session.setWindowRect({ width: 1280, height: 840 });
    }
  });
});

describe("the system's light or dark choice, followed live", () => {
  let kest: Kest;
  beforeAll(async () => {
    kest = await Kest.launch();
  });
  afterAll(async () => {
    await kest?.quit();
  });

  const setSystemDark = async (dark: boolean) => {
    const reply = await kest.callHost("automation", "setSystemDark", { dark });
    if (!reply.ok) throw new Error(reply.error);
  };
  const background = `getComputedStyle(document.body).backgroundColor`;

  it("switches while no theme is chosen, and leaves a chosen theme alone", async () => {
    expect(await kest.execute("return document.documentElement.getAttribute('data-theme')")).toBeNull();
    await setSystemDark(true);
    await kest.waitFor(`${background} === ${JSON.stringify(resolved.dark.body)}`);
    await setSystemDark(false);
    await kest.waitFor(`${background} === ${JSON.stringify(resolved.light.body)}`);

    // Light chosen: the system going dark changes nothing.
    await kest.click(".theme-toggle");
    await kest.waitFor("document.documentElement.getAttribute('data-theme') === 'light'");
    await setSystemDark(true);
    await new Promise((r) => setTimeout(r, 500));
    expect(await kest.execute(`return ${background}`)).toBe(resolved.light.body);
    await setSystemDark(false);
  });
});

describe("preferences across runs of the real app", () => {
  let run: PlainRun | undefined;
  afterAll(async () => {
    await run?.stop();
  });

  it("starts the next run with the theme and tool chosen in this one", async () => {
    const profile = newProfile();
    run = PlainRun.start(profile);
    const file = await until(() => {
      const found = appLocalStorage(profile);
      return found && readItem(found, "kest.theme") === "system" ? found : undefined;
    }, "the first run's preferences on disk");

    // Control+T twice steps system → light → dark; E chooses Erase.
    run.keys("ctrl+t", "ctrl+t", "e");
    await until(
      () => (readItem(file, "kest.theme") === "dark" && readItem(file, "kest.tool") === "erase" ? true : undefined),
      "the choices stored",
    );
    await run.stop();

    // A bad brush value shows when the next run has mounted: it is rewritten then.
    writeItem(file, "kest.brush", "abc");
    run = PlainRun.start(profile);
    await until(() => (readItem(file, "kest.brush") === "1" ? true : undefined), "the next run mounted");
    expect([readItem(file, "kest.theme"), readItem(file, "kest.tool")]).toEqual(["dark", "erase"]);
    // The window itself is dark: the welcome screen's background is the dark paper.
    await until(() => (run!.pixel(300, 700) === "#1a1815" ? true : undefined), "the dark background on screen");
  });
});
