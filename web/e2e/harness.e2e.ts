import { describe, expect, it } from "vitest";
import { bridgeCalls } from "./harness";
import { useHarness } from "./useHarness";

const h = useHarness();

describe("harness", () => {
  it("serves the built page and fixes the clock", async () => {
    const { page, context } = await h.open("/", { now: "2025-03-05T10:00:00-05:00" });
    expect(await page.evaluate(() => new Date().toISOString())).toBe("2025-03-05T15:00:00.000Z");
    expect(await page.locator("#app").count()).toBe(1);
    await context.close();
  });

  it("seeds storage and injects the bridge double", async () => {
    const { page, context } = await h.open("/", {
      storage: { "quillmoor.mode": "obsidian" },
      bridge: { commands: { ledger_read: { fail: "Select the file again." } } },
    });
    expect(await page.evaluate(() => localStorage.getItem("quillmoor.mode"))).toBe("obsidian");
    const sentence = await page.evaluate(() =>
      (window as unknown as { webkit: { messageHandlers: Record<string, { postMessage(m: unknown): Promise<unknown> }> } })
        .webkit.messageHandlers.ipc.postMessage({ cmd: "ledger_read", args: {} })
        .catch((e: Error) => e.message),
    );
    expect(sentence).toBe("Select the file again.");
    expect((await bridgeCalls(page)).filter((c) => c.cmd === "ledger_read")).toEqual([{ cmd: "ledger_read", args: {} }]);
    await context.close();
  });
});
