// The page's side of control calls: JSON text in, values out, host errors as Error.
import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke } from "./bridge";
import { bulkCallLimitMs, controlCallLimitMs } from "./callLimits";

/** An object `levels` deep: {a: {a: ... {}}}, built without recursion. */
function nested(levels: number): Record<string, unknown> {
  let value: Record<string, unknown> = {};
  for (let i = 1; i < levels; i++) value = { a: value };
  return value;
}

function hostAnswering(answer: (message: unknown) => Promise<unknown>) {
  window.webkit = { messageHandlers: { kest: { postMessage: vi.fn(answer) } } };
  return window.webkit.messageHandlers!.kest!.postMessage;
}

describe("invoke", () => {
  afterEach(() => {
    delete window.webkit;
  });

  it("posts {service, op, args} and parses the host's JSON answer", async () => {
    const post = hostAnswering(async () => '[{"id":"a","page":2,"note":null}]');
    await expect(invoke("sql", "select", { db: "sqlite:kest.db" })).resolves.toEqual([
      { id: "a", page: 2, note: null },
    ]);
    expect(post).toHaveBeenCalledWith({ service: "sql", op: "select", args: { db: "sqlite:kest.db" } });
  });

  it.each([
    ["an Error", new Error("forbidden path: /etc/passwd")],
    ["a string", "forbidden path: /etc/passwd"],
  ])("fails with the host's error text when the host rejects with %s", async (_, reason) => {
    hostAnswering(() => Promise.reject(reason));
    await expect(invoke("fs", "read", { path: "/etc/passwd" })).rejects.toThrow(
      new Error("forbidden path: /etc/passwd"),
    );
  });

  it("refuses, without sending, a call nested deeper than the host reads", async () => {
    // WebKit drops such a message silently: sent, its promise would never settle.
    const post = vi.mocked(hostAnswering(async () => "null"));
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    // The message is one level and its args a second, as the host counts them.
    for (const [args, sent] of [
      [nested(255), true],
      [nested(256), false],
      [nested(40_000), false],
      [{ values: [[[["deep"]]]], list: Array.from({ length: 10_000 }, () => ({ x: 1 })) }, true],
      [cyclic, false],
    ] as const) {
      post.mockClear();
      const call = invoke("sql", "execute", args);
      if (sent) await expect(call).resolves.toBeNull();
      else await expect(call).rejects.toThrow("sql.execute: malformed message: nested deeper than 256 levels");
      expect(post).toHaveBeenCalledTimes(sent ? 1 : 0);
    }
  });

  it("fails a call the host does not answer in time, and waits on a dialog for the user", async () => {
    vi.useFakeTimers();
    try {
      hostAnswering(() => new Promise(() => undefined));
      const cases = [
        ["sql", "select", controlCallLimitMs],
        ["fs", "read", bulkCallLimitMs],
        ["pdf", "annotate", bulkCallLimitMs],
        ["identity", "fingerprint", bulkCallLimitMs],
        ["textIndex", "search", controlCallLimitMs],
      ] as const;
      for (const [service, op, limit] of cases) {
        const outcome = invoke(service, op).then(
          () => "answered",
          (error: Error) => error.message,
        );
        await vi.advanceTimersByTimeAsync(limit - 1);
        await vi.advanceTimersByTimeAsync(1);
        await expect(outcome).resolves.toBe(`${service}.${op}: the host did not answer within ${limit / 1000} s`);
      }
      let dialogSettled = false;
      void invoke("dialog", "open").finally(() => (dialogSettled = true));
      await vi.advanceTimersByTimeAsync(24 * 3600_000);
      expect(dialogSettled).toBe(false);

      // An answer in time is taken, and its timer does not fire later.
      hostAnswering(() => new Promise((resolve) => setTimeout(() => resolve("7"), controlCallLimitMs - 10)));
      const answered = invoke("sql", "select");
      await vi.advanceTimersByTimeAsync(controlCallLimitMs);
      await expect(answered).resolves.toBe(7);
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it("says so when there is no host", async () => {
    await expect(invoke("app", "info")).rejects.toThrow("the Kest host is not available");
  });
});
