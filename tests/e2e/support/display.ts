// Starts a private Xvfb display for the whole end-to-end run.
import { spawn, type ChildProcess } from "node:child_process";
import type { TestProject } from "vitest/node";

let xvfb: ChildProcess | undefined;

/** A new Xvfb display; `stop` ends it. */
export function startXvfb(): Promise<{ display: string; stop: () => void }> {
  return new Promise((resolve, reject) => {
    // -displayfd picks a free display number and writes it to fd 3 once ready.
    const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
    });
    let out = "";
    const fd3 = server.stdio[3] as NodeJS.ReadableStream;
    fd3.on("data", (chunk) => {
      out += chunk.toString();
      if (out.includes("\n")) resolve({ display: `:${out.trim()}`, stop: () => server.kill() });
    });
    server.on("error", (e) => reject(new Error(`cannot start Xvfb: ${e.message}`)));
    server.on("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb ??= server;
  });
}

export async function setup(project: TestProject): Promise<void> {
  const { display } = await startXvfb();
  project.provide("display", display);
}

export async function teardown(): Promise<void> {
  xvfb?.kill();
}

declare module "vitest" {
  export interface ProvidedContext {
    display: string;
  }
}
