import { afterEach, describe, expect, it } from "vitest";
import { check, type DownloadEvent } from "./updater";
import { fakeShell as shell, removeFakeShell } from "./fakeShell";

const w = window as unknown as { __quillmoorShell?: { dispatch(event: string, payloadJson: string): void } };

afterEach(removeFakeShell);

const send = (event: string, payload: unknown) => w.__quillmoorShell!.dispatch(event, JSON.stringify(payload));

describe("updater client", () => {
  it("gives null when the shell finds nothing newer", async () => {
    const calls = shell(() => null);
    await expect(check({ timeout: 20000 })).resolves.toBeNull();
    expect(calls).toEqual([{ cmd: "plugin:updater|check", args: { timeout: 20000 } }]);
  });

  it("installs the checked release with progress on its own channel, then stops listening", async () => {
    let channel = "";
    const calls = shell((call) => {
      if (call.cmd === "plugin:updater|check") return { rid: 9, version: "1.0.5", currentVersion: "1.0.4", date: null, body: "", rawJson: {} };
      if (call.cmd === "plugin:updater|download_and_install") {
        channel = `channel:${call.args.onEvent}`;
        send(channel, { event: "Started", data: { contentLength: 10 } });
        send(channel, { event: "Progress", data: { chunkLength: 10 } });
        send(channel, { event: "Finished" });
      }
      return null;
    });
    const update = (await check())!;
    expect(update.version).toBe("1.0.5");
    const events: DownloadEvent[] = [];
    await update.downloadAndInstall((e) => events.push(e));
    expect(events.map((e) => e.event)).toEqual(["Started", "Progress", "Finished"]);
    send(channel, { event: "Finished" });
    expect(events).toHaveLength(3);
    await update.close();
    expect(calls.slice(1).map((c) => [c.cmd, c.args.rid])).toEqual([
      ["plugin:updater|download_and_install", 9],
      ["plugin:resources|close", 9],
    ]);
  });

  it("rejects with the updater's sentence", async () => {
    shell((call) => {
      if (call.cmd === "plugin:updater|check") return { rid: 1, version: "1.0.5", currentVersion: "1.0.4", date: null, body: "", rawJson: {} };
      throw new Error("Failed to install package");
    });
    const update = (await check())!;
    await expect(update.downloadAndInstall(() => undefined)).rejects.toBe("Failed to install package");
  });
});
