import { afterEach, describe, expect, it, vi } from "vitest";

interface PickerWindow {
  showSaveFilePicker?: unknown;
  showOpenFilePicker?: unknown;
  webkit?: unknown;
}
const w = window as unknown as PickerWindow;

afterEach(() => {
  delete w.showSaveFilePicker;
  delete w.showOpenFilePicker;
  delete w.webkit;
  vi.unstubAllGlobals();
});

describe("ledgerLinkSupported", () => {
  it.each([
    ["a browser without file pickers", () => undefined, false],
    [
      "a browser with file pickers and IndexedDB",
      () => {
        w.showSaveFilePicker = () => undefined;
        w.showOpenFilePicker = () => undefined;
        vi.stubGlobal("indexedDB", {});
      },
      true,
    ],
    [
      "file pickers without IndexedDB to keep the handle",
      () => {
        w.showSaveFilePicker = () => undefined;
        w.showOpenFilePicker = () => undefined;
        vi.stubGlobal("indexedDB", undefined);
      },
      false,
    ],
    ["the desktop program", () => (w.webkit = { messageHandlers: { quillmoor: { postMessage: () => null } } }), true],
  ])("%s", async (_name, arrange, expected) => {
    arrange();
    const { ledgerLinkSupported } = await import("./ledgerFiles");
    expect(ledgerLinkSupported()).toBe(expected);
  });

  it("sends the desktop commands their arguments", async () => {
    const post = vi.fn(async () => null);
    w.webkit = { messageHandlers: { quillmoor: { postMessage: post } } };
    const files = await import("./ledgerFiles");
    await files.pickLedgerFile(true, "text");
    await files.readLedgerFile(true);
    await files.writeLedgerFile("new", "f".repeat(64));
    await files.forgetLedgerFile();
    expect(post.mock.calls).toEqual([
      [{ cmd: "ledger_pick", args: { create: true, text: "text" } }],
      [{ cmd: "ledger_read", args: {} }],
      [{ cmd: "ledger_write", args: { text: "new", expected: "f".repeat(64) } }],
      [{ cmd: "ledger_forget", args: {} }],
    ]);
  });
});
