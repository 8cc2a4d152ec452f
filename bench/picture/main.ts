// A large PNG opened in the real app, beside ImageMagick decoding the same file in
// the same run: from the file chosen in the (scripted) open dialog to the first picture on screen (the
// screen-sized preview) and to the full resolution painted, and the longest gap
// between the interface's frames meanwhile.
//   KEST_BENCH_SMALL=1  a 2,000 × 2,000 picture instead of 40 megapixels
import { execFileSync } from "node:child_process";
import { statSync } from "node:fs";
import { join } from "node:path";
import { writePhotoPng } from "../ink/inkInputs";
import { convertImage } from "../../tests/e2e/support/images";
import { Kest } from "../../tests/e2e/support/kest";
import { openThroughDialog } from "../../tests/e2e/support/page";
import { median, report } from "../support/report";
import { noteFileChosen, openingTimeline } from "./pageScripts";

const small = process.env.KEST_BENCH_SMALL === "1";
const photo = small ? { width: 2000, height: 2000 } : { width: 7746, height: 5164 };
const runs = Number(process.env.KEST_BENCH_RUNS ?? (small ? 1 : 3));
const settleMs = 500;

interface Opening {
  firstPaint: number;
  fullPaint: number;
  longestFrame: number;
  previewSeen: boolean;
}

function timed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

async function openOnce(kest: Kest, path: string, other: string): Promise<Opening> {
  // Another picture first, so that each opening starts from a view that is not this picture's.
  await openThroughDialog(kest, other);
  await kest.waitFor("document.querySelector('.image-view .page-frame > img')?.complete");
  await kest.queueDialogAnswers(path);
  await kest.execute("delete window.__openAt");
  await kest.execute(noteFileChosen);
  await kest.click(".toolbar .btn-ghost");
  const opened = await kest.session.executeAsync<Opening & { error?: string }>(openingTimeline, "photo.png", settleMs);
  if (opened.error) throw new Error(opened.error);
  return opened;
}

const kest = await Kest.launch();
try {
  const path = writePhotoPng(join(kest.profile.root, "photo.png"), photo.width, photo.height);
  const other = convertImage(join(kest.profile.root, "other.png"), "-size", "40x30", "xc:yellow");
  const megapixels = (photo.width * photo.height) / 1e6;
  const work = `${photo.width} × ${photo.height} PNG (${megapixels.toFixed(0)} MP, ${(statSync(path).size / 2 ** 20).toFixed(0)} MiB)`;

  const magick: number[] = [];
  const openings: Opening[] = [];
  for (let i = 0; i < runs; i++) {
    magick.push(timed(() => execFileSync("convert", [path, "null:"])));
    openings.push(await openOnce(kest, path, other));
  }
  const magickMs = median(magick);
  const first = median(openings.map((o) => o.firstPaint));
  const full = median(openings.map((o) => o.fullPaint));
  const runsText = `${work}, ${runs} run${runs === 1 ? "" : "s"} each, alternating`;
  report("ImageMagick: full decode (convert file null:)", magickMs, "ms", runsText);
  report("kest: file chosen → first paint", first, "ms", openings.every((o) => o.previewSeen) ? "the preview" : "no preview shown");
  report("kest: file chosen → full resolution painted", full, "ms", runsText);
  report("kest first paint / ImageMagick full decode", first / magickMs, "×", "target ≤ 1");
  report("kest: longest frame, chosen → full resolution", Math.max(...openings.map((o) => o.longestFrame)), "ms",
    `worst of ${runs}; target ≤ 50`);
} finally {
  await kest.quit();
}
