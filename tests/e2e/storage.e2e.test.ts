// Web storage outlives a run in $XDG_DATA_HOME/com.kest.app: the app's
// preferences are read from disk at start and written back once at mount.
import { afterEach, describe, expect, it } from "vitest";
import { newProfile } from "./support/kest";
import { appLocalStorage, PlainRun, readItem, until, writeItem } from "./support/plainRun";

describe("web storage", () => {
  let run: PlainRun | undefined;
  afterEach(async () => {
    await run?.stop();
  });

  it("keeps what one run wrote for the next run to read", async () => {
    const profile = newProfile();
    run = PlainRun.start(profile);
    const file = await until(() => {
      const f = appLocalStorage(profile);
      return f && readItem(f, "kest.theme") !== undefined ? f : undefined;
    }, "the first run's preferences on disk");
    await run.stop();

    writeItem(file, "kest.theme", "dark");
    writeItem(file, "kest.brush", "abc");
    run = PlainRun.start(profile);
    // The second run rewrites the bad brush at mount; it keeps the theme it read.
    await until(() => (readItem(file, "kest.brush") === "1" ? true : undefined), "the brush rewritten");
    expect(readItem(file, "kest.theme")).toBe("dark");
  });
});
