// Builds a benchmark page's script (the reference viewer's by default): one self-contained file (worker and fonts inlined) to run in the web view.
import { join } from "node:path";
import { build, type Rollup } from "vite";

const root = join(import.meta.dirname, "../../..");

export async function peerViewerScript(entry = join(import.meta.dirname, "peerViewer.ts")): Promise<string> {
  const output = (await build({
    configFile: false,
    root,
    logLevel: "warn",
    worker: { format: "es" },
    build: {
      write: false,
      minify: false,
      target: "es2022",
      // Every font file becomes a data: URL: the page may fetch nothing from elsewhere.
      assetsInlineLimit: Number.MAX_SAFE_INTEGER,
      lib: { entry, formats: ["iife"], name: "kestPeerBundle" },
    },
  })) as Rollup.RollupOutput[];
  const chunk = output.flatMap((o) => o.output).find((o): o is Rollup.OutputChunk => o.type === "chunk");
  if (!chunk) throw new Error(`the benchmark page's bundle has no script: ${entry}`);
  return chunk.code;
}
