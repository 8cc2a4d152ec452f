// Resident memory of the web processes that this benchmark's app started.
import { readdirSync, readFileSync } from "node:fs";

function processes(): Array<{ pid: number; parent: number; name: string }> {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // The name sits in parentheses and may hold spaces; the parent follows the state.
      const close = stat.lastIndexOf(")");
      const name = stat.slice(stat.indexOf("(") + 1, close);
      const parent = Number(stat.slice(close + 2).split(" ")[1]);
      found.push({ pid: Number(entry), parent, name });
    } catch {
      // ended while listed
    }
  }
  return found;
}

function residentKiB(pid: number): number {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
}

/** The WebKitWebProcesses below this process (driver → app → web process). */
export function webProcessIds(): number[] {
  const all = processes();
  const below = new Set([process.pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of all) if (below.has(p.parent) && !below.has(p.pid)) (below.add(p.pid), (grew = true));
  }
  const web = all.filter((p) => below.has(p.pid) && p.name.startsWith("WebKitWebProces"));
  if (web.length === 0) throw new Error("no web process found below this process");
  return web.map((p) => p.pid);
}

/** The summed RSS, in MiB, of every web process below this process. */
export function webProcessResidentMiB(): number {
  return webProcessIds().reduce((sum, pid) => sum + residentKiB(pid), 0) / 1024;
}
