// The store through the real app: with N marks on a file, the time from the end
// of a Region drag to the frame that shows the new mark's card (save, the one row
// read back, render, paint), and from ⌘Z to the card gone (delete, render, paint).
// Then the store's own part, from the page through the real host with the page
// otherwise idle: one save followed by the full list, one delete followed by the
// full list, the round trip every change cost before changes were applied one row
// at a time. Last, the ratios the targets are set in: the change at the largest
// count against the same at the smallest, and against the store's round trip.
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { writeTextPdf } from "../../tests/e2e/fixtures/pdf";
import { Kest, newProfile, profileEnv } from "../../tests/e2e/support/kest";
import { boxOf, openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { listStatement, saveStatement, deleteStatement, databaseUrl } from "../../ui/store/schema";
import { seedMarks } from "./seed";

const small = process.env.KEST_BENCH_SMALL === "1";
const sizes = small ? [50] : [500, 5000];

// Times, in the page, from the next `trigger` event to the frame that shows the
// notes count changed: a task queued from that frame's animation callback runs
// once the frame has been painted.
const armTimer = `
  const [trigger] = arguments;
  const count = document.querySelector('.notes-count');
  window.__benchDone = new Promise((resolve) => {
    window.addEventListener(trigger, () => {
      const t0 = performance.now();
      const before = count.textContent;
      const watch = new MutationObserver(() => {
        if (count.textContent === before) return;
        watch.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
      });
      watch.observe(count, { childList: true, characterData: true, subtree: true });
    }, { once: true, capture: true });
  });
  return null;`;

// Scrolls the notes list down in steps of half its height, at most 150 of them. Each
// step's own cost: the scroll, the cards drawn for it, style and layout, taken
// synchronously; and the longest gap between animation frames over the whole scroll.
// First, as many frames of the same app at rest: the longest gap the machine gives
// when the pane does nothing, the floor the scroll's gaps stand on.
const paneScroll = `
  const [done] = arguments;
  const list = document.querySelector('.notes-list');
  const steps = [], gaps = [], rest = [];
  let last = performance.now();
  const frame = (into) => new Promise((resolve) => requestAnimationFrame((now) => { into.push(now - last); last = now; resolve(); }));
  const step = async () => {
    const t0 = performance.now();
    list.scrollTop += list.clientHeight / 2;
    list.dispatchEvent(new Event('scroll'));
    await Promise.resolve(); await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
    list.querySelector('.note-card:last-child')?.getBoundingClientRect();
    steps.push(performance.now() - t0);
  };
  (async () => {
    list.scrollTop = 0;
    for (let i = 0; i <= 150; i++) await frame(rest);
    while (steps.length < 150 && list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
      await frame(gaps);
      await step();
    }
    done({ steps, gaps: gaps.slice(1), rest: rest.slice(1), cards: document.querySelectorAll('.note-card').length });
  })().catch((e) => done({ error: String(e.message ?? e) }));`;

// The statements the store runs for a save and a delete, each followed by the
// list read again; times in the page, JSON parsed as the store does.
const storeRounds = `
  const [file, rounds, save, list, remove, url, done] = arguments;
  const call = (op, args) => window.webkit.messageHandlers.kest.postMessage({ service: 'sql', op, args }).then(JSON.parse);
  (async () => {
    const db = await call('load', { url });
    const saves = [], deletes = [];
    for (let i = 0; i < rounds; i++) {
      const id = crypto.randomUUID(), at = new Date().toISOString();
      const row = [id, file, 1, 'region', '#7A9CB0', '', null, null, '{"x":0.1,"y":0.2,"width":0.3,"height":0.1}', null, 1, at, at];
      let t0 = performance.now();
      await call('execute', { db, query: save, values: row });
      let listed = await call('select', { db, query: list, values: [file] });
      saves.push(performance.now() - t0);
      t0 = performance.now();
      await call('execute', { db, query: remove, values: [id] });
      listed = await call('select', { db, query: list, values: [file] });
      deletes.push(performance.now() - t0);
    }
    done({ saves, deletes });
  })().catch((e) => done({ error: String(e.message ?? e) }));`;

async function timed(kest: Kest, trigger: string, act: () => Promise<void>): Promise<number> {
  await kest.execute(armTimer, trigger);
  await act();
  return kest.session.executeAsync<number>("const done = arguments[0]; window.__benchDone.then(done);");
}

// The machine is shared: the sizes take turns, a few rounds each per launch, so
// that a change in the load falls on both alike; each figure is the median of all rounds.
const blocks = small ? 1 : 3;
const roundsPerBlock = small ? 1 : 4;
const setups = sizes.map((count) => {
  const profile = newProfile();
  const pdf = writeTextPdf(join(profile.root, "marked.pdf"), ["Page one", "Page two", "Page three", "Page four"]);
  seedMarks(profile.config, pdf, count);
  return { count, profile, pdf, creates: [] as number[], undos: [] as number[], store: 0 };
});

for (let block = 0; block < blocks; block++) {
  for (const setup of setups) {
    const { count, profile, pdf } = setup;
    const kest = await Kest.launch(profile);
    try {
      await openThroughDialog(kest, pdf);
      // The list draws only the cards near its view; the count names them all.
      await kest.waitFor(`document.querySelector('.notes-count').textContent === '${count}'`, 60_000);
      // The cards can arrive before the document's pages are laid out.
      await kest.waitFor("document.querySelector('.page-frame canvas') !== null", 60_000);
      await kest.click(".segmented button:nth-child(3)"); // Region
      for (let i = 0; i < roundsPerBlock; i++) {
        const page = await boxOf(kest, ".page-frame");
        setup.creates.push(
          await timed(kest, "pointerup", () =>
            kest.pointer(
              ["move", page.left + 100, page.top + 300 + i * 10],
              ["down"],
              ["move", page.left + 200, page.top + 360 + i * 10],
              ["up"],
            ),
          ),
        );
        setup.undos.push(
          await timed(kest, "keydown", async () => {
            spawnSync("xdotool", ["key", "ctrl+z"], { env: profileEnv(profile) });
          }),
        );
      }
      if (block < blocks - 1) continue;

      const scroll = await kest.session.executeAsync<{ steps: number[]; gaps: number[]; rest: number[]; cards: number; error?: string }>(paneScroll);
      if (scroll.error) throw new Error(scroll.error);
      const scrollWork = `${count} cards, ${scroll.steps.length} steps of half the pane, ${scroll.cards} cards drawn at the end`;
      report("notes pane scroll step (script + layout), median", median(scroll.steps), "ms", scrollWork);
      report("notes pane scroll step (script + layout), longest", Math.max(...scroll.steps), "ms", scrollWork);
      report("notes pane scroll: longest gap between frames", Math.max(...scroll.gaps), "ms", scrollWork);
      const floor = Math.max(...scroll.rest);
      report("floor: longest gap between frames, the app at rest", floor, "ms", `${count} cards, ${scroll.rest.length} frames with nothing to do, just before the scroll`);
      report("notes pane scroll: longest gap ÷ the floor at rest", Math.max(...scroll.gaps) / floor, "×", `${count} cards, same launch`);

      const storeWork = 10;
      const store = await kest.session.executeAsync<{ saves: number[]; deletes: number[]; error?: string }>(
        storeRounds, pdf, storeWork, saveStatement, listStatement, deleteStatement, databaseUrl,
      );
      if (store.error) throw new Error(store.error);
      const storeLine = `${count} marks on the file, median of ${storeWork}`;
      const plot = (series: string) => ({ chart: "marks-to-screen", series, x: count });
      report("store: save + full list, from the page", median(store.saves), "ms", storeLine, plot("store: save + full list"));
      report("store: delete + full list, from the page", median(store.deletes), "ms", storeLine);
      setup.store = median(store.saves);
    } finally {
      await kest.quit();
    }
  }
}

const measured = new Map<number, { create: number; undo: number; store: number }>();
for (const { count, creates, undos, store } of setups) {
  const work = `${count} marks on the file, median of ${creates.length} in ${blocks} turns`;
  const plot = (series: string) => ({ chart: "marks-to-screen", series, x: count });
  report("new mark to its card painted (save, read back, render)", median(creates), "ms", work, plot("new mark to screen"));
  report("undo to the card gone, painted (delete, render)", median(undos), "ms", work, plot("undo to screen"));
  measured.set(count, { create: median(creates), undo: median(undos), store });
}

const [fewest, most] = [sizes[0]!, sizes.at(-1)!];
const [few, many] = [measured.get(fewest), measured.get(most)];
if (few && many && fewest !== most) {
  const against = `${most} against ${fewest} marks on the file, same run`;
  report("new mark to screen, ratio of the two counts", many.create / few.create, "×", `${against} (target ≤ 1.2)`);
  report("undo to screen, ratio of the two counts", many.undo / few.undo, "×", `${against} (target ≤ 1.2)`);
}
if (many) {
  const against = `${most} marks, against the store's save + full list at the same count, same run`;
  report("new mark to screen ÷ store round trip", many.create / many.store, "×", `${against} (target ≤ 1.5)`);
  report("undo to screen ÷ store round trip", many.undo / many.store, "×", `${against} (target ≤ 1.5)`);
}
