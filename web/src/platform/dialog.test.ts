import { describe, expect, it, vi } from "vitest";

type Post = (message: unknown) => Promise<unknown>;
const w = window as unknown as { webkit?: { messageHandlers: Record<string, { postMessage: Post }> } };

async function load(handlers?: Record<string, Post>) {
  if (handlers) w.webkit = { messageHandlers: Object.fromEntries(Object.entries(handlers).map(([k, p]) => [k, { postMessage: p }])) };
  else delete w.webkit;
  vi.resetModules();
  return { dialog: await import("./dialog"), bridge: await import("./bridge") };
}

describe("dialogs", () => {
  it("file dialogs go through the permitted commands; message boxes through the dialog channel", async () => {
    const bridgePost = vi.fn<Post>(async () => "/home/me/backup.json");
    const boxPost = vi.fn<Post>(async () => true);
    const { dialog } = await load({ quillmoor: bridgePost, quillmoorDialog: boxPost });
    const filters = [{ name: "Budget backup", extensions: ["json"] }];
    await expect(dialog.saveDialog({ defaultPath: "backup.json", filters })).resolves.toBe("/home/me/backup.json");
    await dialog.openDialog({ filters });
    expect(bridgePost.mock.calls).toEqual([
      [{ cmd: "plugin:dialog|save", args: { options: { defaultPath: "backup.json", filters } } }],
      [{ cmd: "plugin:dialog|open", args: { options: { filters, multiple: false } } }],
    ]);
    await expect(dialog.ask("Replace the budget?", { title: "Import" })).resolves.toBe(true);
    boxPost.mockResolvedValueOnce(null);
    await expect(dialog.confirm("Sure?")).resolves.toBe(false);
    expect(boxPost.mock.calls[0]).toEqual([{ kind: "confirm", level: "info", message: "Replace the budget?", title: "Import" }]);
  });

  it("a severity never turns a question into a one-button message", async () => {
    const boxPost = vi.fn<Post>(async () => true);
    const { dialog } = await load({ quillmoor: vi.fn<Post>(), quillmoorDialog: boxPost });
    await expect(dialog.ask("Delete it?", { kind: "warning", okLabel: "Delete" })).resolves.toBe(true);
    await dialog.message("Could not save.", { kind: "error" });
    expect(boxPost.mock.calls).toEqual([
      [{ kind: "confirm", level: "warning", okLabel: "Delete", message: "Delete it?" }],
      [{ kind: "message", level: "error", message: "Could not save." }],
    ]);
  });

  it("reject with a plain sentence outside the desktop window", async () => {
    const { dialog, bridge } = await load();
    await expect(dialog.saveDialog()).rejects.toBe(bridge.NO_BRIDGE);
    await expect(dialog.message("Saved.")).rejects.toBe(bridge.NO_BRIDGE);
    await expect(dialog.ask("Sure?")).rejects.toBe(bridge.NO_BRIDGE);
  });
});
