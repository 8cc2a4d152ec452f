// CPU time spent by the app this benchmark started (the app, its web process and any helper below it).
// Unlike a frame's length, it does not grow with the other work competing for the machine's cores.
import { readdirSync, readFileSync } from "node:fs";

const ticksPerSecond = 100; // USER_HZ on Linux

/** User plus system time, in ms, of every process below this one, the driver and the app included. */
export function appCpuMs(): number {
  const stats = new Map<number, { parent: number; ticks: number }>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // Fields after the name in parentheses: state, parent, ..., utime (14th field) and stime (15th).
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      stats.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // ended while listed
    }
  }
  const below = new Set([process.pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, { parent }] of stats) if (below.has(parent) && !below.has(pid)) (below.add(pid), (grew = true));
  }
  below.delete(process.pid);
  let ticks = 0;
  for (const pid of below) ticks += stats.get(pid)!.ticks;
  return (ticks * 1000) / ticksPerSecond;
}
