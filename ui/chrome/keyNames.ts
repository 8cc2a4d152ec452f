// Shortcuts written as this platform writes them. Kest's commands take the ⌘
// key on Apple's systems and Control elsewhere (either works everywhere), so a
// hint shows the symbol a Mac keyboard carries there and the key names
// elsewhere; this is the one place that knows which platform it runs on.

/** Whether the page runs on Apple's platform, judged by the web view's platform name. */
export function isApplePlatform(platform: string = globalThis.navigator?.platform ?? ""): boolean {
  return /^(Mac|iPhone|iPad|iPod)/.test(platform);
}

/** The command key with `key`, and Shift when asked: "⌘⇧Z" on a Mac, "Ctrl+Shift+Z" elsewhere. */
export function commandShortcut(key: string, options: { shift?: boolean } = {}, apple = isApplePlatform()): string {
  if (apple) return `⌘${options.shift ? "⇧" : ""}${key}`;
  return ["Ctrl", options.shift && "Shift", key].filter(Boolean).join("+");
}
