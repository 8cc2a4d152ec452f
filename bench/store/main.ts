// The store through the real app: with N marks on a file, the time from the end
// of a Region drag to the new mark's card on screen (save + full reload + render),
// and from ⌘Z to the card gone (delete + full reload + render).
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { writeTextPdf } from "../../tests/e2e/fixtures/pdf";
import { Kest, newProfile, profileEnv } from "../../tests/e2e/support/kest";
import { boxOf, openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { seedMarks } from "./seed";

const small = process.env.KEST_BENCH_SMALL === "1";
const sizes = small ? [50] : [500, 5000];
const rounds = small ? 1 : 3;

// Times, in the page, from the next `trigger` event to the notes count changing.
const armTimer = `
  const [trigger] = arguments;
  const count = document.querySelector('.notes-count');
  window.__benchDone = new Promise((resolve) => {
    window.addEventListener(trigger, () => {
      const t0 = performance.now();
      const before = count.textContent;
      const watch = new MutationObserver(() => {
        if (count.textContent !== before) { watch.disconnect(); resolve(performance.now() - t0); }
      });
      watch.observe(count, { childList: true, characterData: true, subtree: true });
    }, { once: true, capture: true });
  });
  return null;`;

async function timed(kest: Kest, trigger: string, act: () => Promise<void>): Promise<number> {
  await kest.execute(armTimer, trigger);
  await act();
  return kest.session.executeAsync<number>("const done = arguments[0]; window.__benchDone.then(done);");
}

for (const count of sizes) {
  const profile = newProfile();
  const pdf = writeTextPdf(join(profile.root, "marked.pdf"), ["Page one", "Page two", "Page three", "Page four"]);
  seedMarks(profile.config, pdf, count);
  const kest = await Kest.launch(profile);
  try {
    await openThroughDialog(kest, pdf);
    await kest.waitFor(`document.querySelectorAll('.note-card').length === ${count}`, 60_000);
    // The cards can arrive before the document's pages are laid out.
    await kest.waitFor("document.querySelector('.page-frame canvas') !== null", 60_000);
    await kest.click(".segmented button:nth-child(3)"); // Region
    const creates: number[] = [];
    const undos: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const page = await boxOf(kest, ".page-frame");
      creates.push(
        await timed(kest, "pointerup", () =>
          kest.pointer(
            ["move", page.left + 100, page.top + 300 + i * 10],
            ["down"],
            ["move", page.left + 200, page.top + 360 + i * 10],
            ["up"],
          ),
        ),
      );
      undos.push(
        await timed(kest, "keydown", async () => {
          spawnSync("xdotool", ["key", "ctrl+z"], { env: profileEnv(profile) });
        }),
      );
    }
    const work = `${count} marks on the file, median of ${rounds}`;
    report("new mark to its card (save, reload, render)", median(creates), "ms", work);
    report("undo to the card gone (delete, reload, render)", median(undos), "ms", work);
  } finally {
    await kest.quit();
  }
}
