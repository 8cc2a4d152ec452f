// Runs the engine's own opening of a document (bench/pdf/peer/engineOpening.ts)
// in a fresh app's web view, cold as Kest's first page is.
import { join } from "node:path";
import { Kest } from "../../../tests/e2e/support/kest";
import { peerViewerScript } from "./bundle";
import type { OpeningTimes } from "./engineOpening";

export interface EngineOpening {
  /** getDocument called (worker started) until page 1's handle resolved. */
  openingMs: number;
  /** The file's bytes asked for until page 1 drawn. */
  drawnMs: number;
}

/** Kest's first zoom, at which its page 1 is drawn. */
const firstZoom = 1.25;

let script: Promise<string> | null = null;

export async function measureEngineOpening(path: string): Promise<EngineOpening> {
  script ??= peerViewerScript(join(import.meta.dirname, "engineOpening.ts"));
  const kest = await Kest.launch();
  try {
    await kest.session.navigate("kest://app/engine-opening");
    await kest.waitFor("document.readyState === 'complete' && location.pathname === '/engine-opening'");
    // The file is read as Kest reads a chosen one, so the path must have been chosen.
    await kest.queueDialogAnswers(path);
    const chosen = await kest.callHost("dialog", "open", { filters: [] });
    if (!chosen.ok) throw new Error(`the engine page could not be given ${path}: ${chosen.error}`);
    await kest.execute(`${await script}\nreturn true;`);
    await kest.execute("window.__opening = kestEngineOpening.openFirstPage(arguments[0], arguments[1]); return true;", path, firstZoom);
    await kest.waitFor("window.__opening.drawnAt > 0 || window.__opening.error", 120_000);
    const times = await kest.execute<OpeningTimes>("return window.__opening");
    if (times.error) throw new Error(`the engine alone could not open ${path}: ${times.error}`);
    return { openingMs: times.firstPageAt - times.readAt, drawnMs: times.drawnAt - times.startedAt };
  } finally {
    await kest.quit();
  }
}
