// The page's side of control calls: JSON text in, values out, host errors as Error.
import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke } from "./bridge";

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

  it("says so when there is no host", async () => {
    await expect(invoke("app", "info")).rejects.toThrow("the Kest host is not available");
  });
});
