// Runs the reference viewer (the PDF engine's PDFViewer) in a fresh app's web view:
// first page on screen, then the web process's memory after the same scroll Kest is given.
import { Kest } from "../../../tests/e2e/support/kest";
import { scrollToEnd } from "../scrolling";
import { webProcessResidentMiB } from "../webProcessMemory";
import type { PeerArea, PeerTimes } from "./peerViewer";
import { peerViewerScript } from "./bundle";

/** A page of the app's origin that the app does not serve: an empty document under the app's own rules. */
const blankPageUri = "kest://app/reference-viewer";

export interface ReferenceFigures {
  firstPageMs: number;
  /** After scrolling every page, or just opened when the scroll is skipped. */
  residentMiB: number;
}

let script: Promise<string> | null = null;

export async function measureReferenceViewer(path: string, area: PeerArea, scroll: boolean): Promise<ReferenceFigures> {
  script ??= peerViewerScript();
  const kest = await Kest.launch();
  try {
    await kest.session.navigate(blankPageUri);
    await kest.waitFor("document.readyState === 'complete' && location.pathname === '/reference-viewer'");
    // The file is read as Kest reads a chosen one, so the path must have been chosen.
    await kest.queueDialogAnswers(path);
    const chosen = await kest.callHost("dialog", "open", { filters: [] });
    if (!chosen.ok) throw new Error(`the reference viewer could not be given ${path}: ${chosen.error}`);
    await kest.execute(`${await script}\nreturn true;`);
    await kest.execute("window.__peerTimes = kestPeer.openInPeer(arguments[0], arguments[1]); return true;", path, area);
    await kest.waitFor("window.__peerTimes.paintedAt > 0 || window.__peerTimes.error", 120_000);
    const times = await kest.execute<PeerTimes>("return window.__peerTimes");
    if (times.error) throw new Error(`the reference viewer could not open ${path}: ${times.error}`);
    await new Promise((r) => setTimeout(r, 1000));
    await kest.execute("kestPeer.zoomTo(1.5); return true;");
    await new Promise((r) => setTimeout(r, 1000));
    if (scroll) await scrollToEnd(kest, "#peer-container");
    await new Promise((r) => setTimeout(r, 2000));
    return { firstPageMs: times.paintedAt - times.startedAt, residentMiB: webProcessResidentMiB() };
  } finally {
    await kest.quit();
  }
}
