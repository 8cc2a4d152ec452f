// Builds the interface into ui/dist; the host embeds that folder compressed.
import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    // The web view is WebKitGTK 2.50; nothing older ever loads these files.
    target: "safari17",
    modulePreload: { polyfill: false },
    // Everything the page needs is a built-in file: never inline into data: URLs,
    // which the Content-Security-Policy does not allow for scripts.
    assetsInlineLimit: 0,
    sourcemap: false,
  },
});
