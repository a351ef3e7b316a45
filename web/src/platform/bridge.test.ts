import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sha256Hex } from "@core";

type Post = (message: unknown) => Promise<unknown>;
interface TestWindow {
  webkit?: { messageHandlers: Record<string, { postMessage: Post }> };
  __quillmoorShell?: { dispatch(event: string, payloadJson: string): void };
}
const w = window as unknown as TestWindow;

// A fresh module per test: the bridge keeps its listeners in module state.
async function load(post?: Post) {
  delete w.__quillmoorShell;
  if (post) w.webkit = { messageHandlers: { quillmoor: { postMessage: post } } };
  else delete w.webkit;
  vi.resetModules();
  return import("./bridge");
}

describe("invoke", () => {
  it("resolves with the JSON result and sends the command and its arguments", async () => {
    const post = vi.fn<Post>(async () => ({ name: "Budget.csv", text: "x" }));
    const bridge = await load(post);
    expect(bridge.hasBridge()).toBe(true);
    await expect(bridge.invoke("ledger_read")).resolves.toEqual({ name: "Budget.csv", text: "x" });
    await bridge.invoke("ledger_write", { expected: "ab", text: "t" });
    expect(post.mock.calls).toEqual([
      [{ cmd: "ledger_read", args: {} }],
      [{ cmd: "ledger_write", args: { expected: "ab", text: "t" } }],
    ]);
  });

  it("sends every string of the arguments well formed: a lone surrogate as U+FFFD, pairs kept", async () => {
    const post = vi.fn<Post>(async () => null);
    const bridge = await load(post);
    const text = "a\ud800b\udc00\ud83d\ude00\ud83d";
    await bridge.invoke("ledger_write", { expected: "ab", text, list: ["\udfff", 1, null], nested: { x: "\ud800\ud800" } });
    const sent = "a\ufffdb\ufffd\ud83d\ude00\ufffd";
    expect(post.mock.calls[0]![0]).toEqual({
      cmd: "ledger_write",
      args: { expected: "ab", text: sent, list: ["\ufffd", 1, null], nested: { x: "\ufffd\ufffd" } },
    });
    // The text sent has the fingerprint that the page computes from its own.
    expect(await sha256Hex(sent)).toBe(await sha256Hex(text));
    expect(bridge.wellFormedText("plain \ud83d\ude00")).toBe("plain \ud83d\ude00");
  });

  it("rejects with the bare sentence, not an Error", async () => {
    const bridge = await load(async () => {
      throw new Error("The CSV changed. Check it again before saving.");
    });
    const reason = await bridge.invoke("ledger_write").catch((r: unknown) => r);
    expect(reason).toBe("The CSV changed. Check it again before saving.");
  });

  it("rejects with a plain sentence outside the desktop window", async () => {
    const bridge = await load();
    expect(bridge.hasBridge()).toBe(false);
    await expect(bridge.invoke("ledger_read")).rejects.toBe(bridge.NO_BRIDGE);
  });
});

describe("listen", () => {
  let post: ReturnType<typeof vi.fn<Post>>;
  beforeEach(() => {
    post = vi.fn<Post>(async () => null);
  });
  afterEach(() => {
    delete w.webkit;
  });

  it("delivers shell events to listeners of that event until they stop", async () => {
    const bridge = await load(post);
    const menu: unknown[] = [];
    const other: unknown[] = [];
    const stop = bridge.listen<string>("menu-event", (id) => menu.push(id));
    bridge.listen("other-event", (p) => other.push(p));
    w.__quillmoorShell!.dispatch("menu-event", JSON.stringify("menu-navigate-transactions"));
    stop();
    stop();
    w.__quillmoorShell!.dispatch("menu-event", JSON.stringify("menu-about"));
    w.__quillmoorShell!.dispatch("menu-event", "{not json");
    expect(menu).toEqual(["menu-navigate-transactions"]);
    expect(other).toEqual([]);
    const cmds = post.mock.calls.map(([m]) => (m as { cmd: string }).cmd);
    expect(cmds).toEqual(["plugin:event|listen", "plugin:event|listen", "plugin:event|unlisten"]);
  });

  it("keeps delivering when one listener throws", async () => {
    const bridge = await load(post);
    const seen: unknown[] = [];
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    bridge.listen("menu-event", () => {
      throw new Error("boom");
    });
    bridge.listen("menu-event", (p) => seen.push(p));
    w.__quillmoorShell!.dispatch("menu-event", JSON.stringify("menu-export"));
    expect(seen).toEqual(["menu-export"]);
    error.mockRestore();
  });

  it("works without the shell, for the browser build and tests", async () => {
    const bridge = await load();
    const seen: unknown[] = [];
    bridge.listen("menu-event", (p) => seen.push(p));
    w.__quillmoorShell!.dispatch("menu-event", JSON.stringify("menu-about"));
    expect(seen).toEqual(["menu-about"]);
  });
});
