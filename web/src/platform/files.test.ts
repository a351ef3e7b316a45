import { beforeEach, describe, expect, it, vi } from "vitest";

const host = vi.hoisted(() => ({ desktop: false, mobile: false, plugin: undefined as unknown }));
const dialog = vi.hoisted(() => ({ saveDialog: vi.fn() }));
const fs = vi.hoisted(() => ({ writeTextFile: vi.fn() }));

vi.mock("./host", () => ({
  isDesktopShell: () => host.desktop,
  isMobileShell: () => host.mobile,
  mobileShellPlugin: () => host.plugin,
}));
vi.mock("./dialog", () => dialog);
vi.mock("./fs", () => fs);

import { decodeUtf8, pickMobileDocument, readChosenFile, saveFile, takeChosenFile, tooLargeMessage } from "./files";

beforeEach(() => {
  host.desktop = false;
  host.mobile = false;
  host.plugin = undefined;
  dialog.saveDialog.mockReset();
  fs.writeTextFile.mockReset();
});

describe("saveFile in the desktop shell", () => {
  beforeEach(() => {
    host.desktop = true;
  });

  it.each([
    ["transactions-2025-03-05.csv", "csv"],
    ["quillmoor-mcp.cjs", "cjs"],
    ["quillmoor-recovery.json", "json"],
  ])("offers one Quillmoor filter for %s", async (name, ext) => {
    dialog.saveDialog.mockResolvedValue("/home/me/" + name);
    expect(await saveFile("a,b\r\n1,2", name, "text/csv")).toBe(true);
    expect(dialog.saveDialog).toHaveBeenCalledWith({ defaultPath: name, filters: [{ name: "Quillmoor", extensions: [ext] }] });
    expect(fs.writeTextFile).toHaveBeenCalledWith("/home/me/" + name, "a,b\r\n1,2");
  });

  it("writes nothing and gives false when the dialog is cancelled", async () => {
    dialog.saveDialog.mockResolvedValue(null);
    expect(await saveFile("{}", "x.json")).toBe(false);
    expect(fs.writeTextFile).not.toHaveBeenCalled();
  });

  it("passes a failed write up unchanged", async () => {
    dialog.saveDialog.mockResolvedValue("/ro/x.json");
    fs.writeTextFile.mockRejectedValue("Could not write the file.");
    await expect(saveFile("{}", "x.json")).rejects.toBe("Could not write the file.");
  });
});

describe("saveFile elsewhere", () => {
  it("downloads in a plain browser with the media type and UTF-8", async () => {
    const created: Blob[] = [];
    const clicks: string[] = [];
    vi.spyOn(URL, "createObjectURL").mockImplementation((b) => {
      created.push(b as Blob);
      return "blob:x";
    });
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this.download);
    });
    expect(await saveFile("[]", "schedules.csv", "text/csv")).toBe(true);
    expect(clicks).toEqual(["schedules.csv"]);
    expect(created[0].type).toBe("text/csv;charset=utf-8;");
    expect(document.querySelector("a[download]")).toBeNull();
  });

  it("treats a cancelled share as false and other failures as failures", async () => {
    host.mobile = true;
    host.plugin = { share: vi.fn().mockRejectedValueOnce(new Error("PICK_CANCELLED")).mockRejectedValueOnce(new Error("No room.")) };
    expect(await saveFile("{}", "a.json")).toBe(false);
    await expect(saveFile("{}", "a.json")).rejects.toThrow("No room.");
  });
});

describe("reading a chosen file", () => {
  const limit = 15 * 1024 * 1024;
  it("reads exactly 15 MB and refuses one byte more before reading", async () => {
    const ok = new File([new Uint8Array(limit).fill(0x61)], "big.csv");
    expect((await readChosenFile(ok)).text.length).toBe(limit);
    const over = new File([new Uint8Array(limit + 1)], "bigger.csv");
    const spy = vi.spyOn(over, "arrayBuffer");
    await expect(readChosenFile(over)).rejects.toThrow(tooLargeMessage);
    expect(spy).not.toHaveBeenCalled();
  });

  it("drops a byte-order mark and replaces malformed bytes", () => {
    expect(decodeUtf8(new Uint8Array([0xef, 0xbb, 0xbf, 0x68, 0x69]))).toBe("hi");
    expect(decodeUtf8(new Uint8Array([0x61, 0xff, 0x62]))).toBe("a\uFFFDb");
  });

  it("clears the chooser so the same file counts again", async () => {
    const input = document.createElement("input");
    input.type = "file";
    const file = new File(["x"], "same.json");
    Object.defineProperty(input, "files", { value: [file], configurable: true });
    let cleared = false;
    Object.defineProperty(input, "value", { set: () => (cleared = true), get: () => "", configurable: true });
    expect(await takeChosenFile(input)).toEqual({ name: "same.json", text: "x" });
    expect(cleared).toBe(true);
  });
});

describe("the Android document chooser", () => {
  it.each([
    ["a document, byte-order mark dropped", true, () => Promise.resolve({ name: "b.json", text: "\uFEFF{}" }), { name: "b.json", text: "{}" }],
    ["a cancelled pick", true, () => Promise.reject(new Error("PICK_CANCELLED")), null],
    ["a cancelled pick sent as a bare string", false, () => Promise.reject("PICK_CANCELLED"), null],
    ["a failed JSON pick", true, () => Promise.reject(new Error("denied")), "Choose a readable JSON file up to 15 MB."],
    ["a failed CSV pick", false, () => Promise.reject(new Error("denied")), "Choose a readable CSV file up to 15 MB."],
    ["an answer without text", false, () => Promise.resolve({ name: "x.csv" }), "Choose a readable CSV file up to 15 MB."],
  ])("handles %s", async (_what, json, answer, expected) => {
    const importDocument = vi.fn(answer);
    host.mobile = true;
    host.plugin = { importDocument };
    const result = pickMobileDocument(json);
    if (typeof expected === "string") await expect(result).rejects.toThrow(expected);
    else expect(await result).toEqual(expected);
    expect(importDocument).toHaveBeenCalledWith({ json });
  });
});
