// Where a web process's resident memory lies, read from its memory map: the
// libraries and files mapped in, the system allocator's main heap, and the
// anonymous memory of WebKit's own allocators (JavaScript heaps, the page's
// elements, WebKit's caches).
import { readFileSync } from "node:fs";

export interface MemoryMaps {
  /** Libraries, fonts and other files mapped in: fixed costs of the program. */
  filesMiB: number;
  /** The system allocator's main heap ([heap]): GTK, GLib, cairo, fontconfig. */
  systemHeapMiB: number;
  /** Anonymous mappings: WebKit's allocators (JavaScript heaps, elements, caches) and thread stacks. */
  anonymousMiB: number;
  totalMiB: number;
}

/** Sums the Rss of every mapping of `/proc/<pid>/smaps` by kind. */
export function memoryMaps(pid: number): MemoryMaps {
  const kib = { files: 0, systemHeap: 0, anonymous: 0 };
  let kind: keyof typeof kib = "anonymous";
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    // A mapping's header: address range, permissions, offset, device, inode, then the path if any.
    const header = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (header) {
      const path = header[1]!.trim();
      kind = path === "[heap]" ? "systemHeap" : path === "" || path.startsWith("[") ? "anonymous" : "files";
      continue;
    }
    const rss = /^Rss:\s+(\d+) kB/.exec(line);
    if (rss) kib[kind] += Number(rss[1]);
  }
  const mib = (value: number) => value / 1024;
  return {
    filesMiB: mib(kib.files),
    systemHeapMiB: mib(kib.systemHeap),
    anonymousMiB: mib(kib.anonymous),
    totalMiB: mib(kib.files + kib.systemHeap + kib.anonymous),
  };
}

/**
 * The size of each JavaScript heap after its latest collection, in MiB, from
 * the engine's own log (JSC_logGC=1 in the app's environment): one heap per
 * thread running script, the page's and each worker's.
 */
export function javaScriptHeapsMiB(log: string): number[] {
  const latest = new Map<string, number>();
  // A heap shut down went with its thread (a worker ended); its address may serve a later heap.
  for (const match of log.matchAll(/\[GC<(0x[0-9a-f]+)>:(?: (shutdown)|[^\n]*?=> (\d+)kb, p=)/g)) {
    if (match[2]) latest.delete(match[1]!);
    else latest.set(match[1]!, Number(match[3]) / 1024);
  }
  return [...latest.values()].sort((a, b) => b - a);
}
