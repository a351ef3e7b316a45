import { describe, expect, it, vi } from "vitest";
import { storageIndicatorLabel } from "./storageLabel";
import { searchCaption, searchTransactions } from "./search";
import { activeScheduleCount } from "./navigation";
import { handleMenuEvent, menuAction } from "./menuBridge";
import { shortcutRequest, shortcutSymbol } from "./shortcuts";
import { downloadRecoveryData, recoveryFailedMessage } from "./recovery";
import { dialogTitle, requestKey } from "./dialogs";
import { recoveryText, MemoryStorage } from "../platform/storage";

vi.mock("../platform/host", () => ({ isDesktopShell: () => false, isMobileShell: () => false, mobileShellPlugin: () => undefined }));

describe("storage indicator", () => {
  const base = { demo: false, error: "", file: null as unknown, problem: "", checked: false };
  const link = { name: "a.csv", base: "x", local: "y" };
  it.each([
    [{ ...base }, "Local only"],
    [{ ...base, demo: true, error: "boom", file: link, problem: "p" }, "Example"],
    [{ ...base, error: "boom", file: link, problem: "p" }, "Check storage"],
    [{ ...base, file: link, problem: "p", checked: true }, "Check CSV"],
    [{ ...base, file: link, checked: true }, "CSV linked"],
    [{ ...base, file: link }, "Saving CSV…"],
    [{ ...base, problem: "stale problem without a link" }, "Local only"],
  ])("%o reads %s", (state, label) => {
    expect(storageIndicatorLabel(state)).toBe(label);
  });
});

describe("transaction search", () => {
  const names: Record<string, string> = { "1": "Groceries", "2": "Salary" };
  const name = (id: string) => names[id] ?? "Uncategorized";
  const t = (id: string, over: Partial<{ description: string; date: string; amount: number; category: string; tags: string[] }>) => ({
    id,
    description: "",
    date: "2025-03-05",
    amount: 1,
    category: "1",
    ...over,
  });
  const list = [
    t("a", { description: "Corner Shop", amount: 12.5 }),
    t("b", { description: "Payday", category: "2", amount: 2000, date: "2024-11-30" }),
    t("c", { description: "Bus", tags: ["Commute"], amount: 3 }),
    t("d", { category: "gone", amount: 7 }),
  ];

  it("matches amounts by their shortest decimal text", () => {
    expect(searchTransactions(list, "12.50", name)).toEqual([]);
    expect(searchTransactions(list, "12.5", name).map((x) => x.id)).toEqual(["a"]);
  });

  it("matches tags, category names and dates in any month, ignoring case and outer blanks", () => {
    expect(searchTransactions(list, "  commute ", name).map((x) => x.id)).toEqual(["c"]);
    expect(searchTransactions(list, "SALARY", name).map((x) => x.id)).toEqual(["b"]);
    expect(searchTransactions(list, "2024-11", name).map((x) => x.id)).toEqual(["b"]);
    expect(searchTransactions(list, "uncategorized", name).map((x) => x.id)).toEqual(["d"]);
  });

  it("treats blanks as no query, but the caption follows the typed text", () => {
    expect(searchTransactions(list, "   ", name)).toHaveLength(4);
    expect(searchCaption("   ")).toBe("Matches across all months · up to 40 entries");
    expect(searchCaption("")).toBe("Recent transactions · up to 40 entries");
  });

  it("lists at most 40 results, in the given order", () => {
    const many = Array.from({ length: 45 }, (_, i) => t(`m${i}`, { description: "coffee" }));
    const found = searchTransactions(many, "coffee", name);
    expect(found).toHaveLength(40);
    expect(found[0].id).toBe("m0");
    expect(found[39].id).toBe("m39");
  });
});

describe("recurring counter", () => {
  it.each([
    [[], null],
    [[{ paused: true }], 0],
    [[{ endDate: "2025-03-05" }, { endDate: "2025-03-04" }, {}], 2],
    [[{ paused: false, endDate: "2025-03-06" }, { paused: true, endDate: "2026-01-01" }], 1],
  ])("%j on 2025-03-05 counts %s", (schedules, count) => {
    expect(activeScheduleCount(schedules, "2025-03-05")).toBe(count);
  });
});

describe("menu bridge", () => {
  it.each([
    ["menu-navigate-dashboard", { route: "/" }],
    ["menu-navigate-transactions", { route: "/transactions" }],
    ["menu-navigate-recurring", { route: "/recurring" }],
    ["menu-navigate-insights", { route: "/graph" }],
    ["menu-preferences", { route: "/settings" }],
    ["menu-manage-categories", { route: "/budgets" }],
    ["menu-export", { route: "/data" }],
    ["menu-import", { route: "/data" }],
    ["menu-about", { route: "/help" }],
    ["menu-add-income", { request: { type: "entry", kind: "income" } }],
    ["menu-add-expense", { request: { type: "entry" } }],
    ["menu-new-transaction", { request: { type: "entry" } }],
    ["menu-quit", null],
    ["toString", null],
    [42, null],
  ])("%s", (id, action) => {
    expect(menuAction(id)).toEqual(action);
  });

  it("ignores every id while a dialog is open", () => {
    const push = vi.fn();
    const open = vi.fn();
    handleMenuEvent("menu-about", { modalOpen: () => true, push, open });
    handleMenuEvent("menu-add-income", { modalOpen: () => true, push, open });
    expect(push).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
    handleMenuEvent("menu-about", { modalOpen: () => false, push, open });
    handleMenuEvent("menu-add-income", { modalOpen: () => false, push, open });
    expect(push).toHaveBeenCalledWith("/help");
    expect(open).toHaveBeenCalledWith({ type: "entry", kind: "income" });
  });
});

describe("shortcuts", () => {
  const key = (k: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }> = {}) => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });
  it.each([
    [key("k", { ctrlKey: true }), { type: "search" }],
    [key("K", { ctrlKey: true, shiftKey: true }), { type: "search" }],
    [key("k", { metaKey: true }), { type: "search" }],
    [key("N", { ctrlKey: true, shiftKey: true }), { type: "entry" }],
    [key("n", { ctrlKey: true }), null],
    [key("k"), null],
    [key("k", { shiftKey: true }), null],
  ])("%o opens %o", (event, request) => {
    expect(shortcutRequest(event)).toEqual(request);
  });

  it("uses the command symbol on Apple systems only", () => {
    expect(shortcutSymbol("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)")).toBe("⌘");
    expect(shortcutSymbol("Mozilla/5.0 (iPad; CPU OS 17_0)")).toBe("⌘");
    expect(shortcutSymbol("Mozilla/5.0 (X11; Linux x86_64)")).toBe("Ctrl");
  });
});

describe("recovery download", () => {
  it("saves the stored text, or the four legacy keys with null for absent ones", async () => {
    const save = vi.fn(async (_text: string, _name: string, _type: string) => true);
    const toast = vi.fn();
    await downloadRecoveryData(toast, () => recoveryText(new MemoryStorage({ "quillmoor.ledger.v1": "{broken" })), save);
    expect(save).toHaveBeenLastCalledWith("{broken", "quillmoor-recovery.json", "application/json");
    await downloadRecoveryData(toast, () => recoveryText(new MemoryStorage({ "budget-settings": "{\"currency\":\"EUR\"}" })), save);
    expect(JSON.parse(save.mock.lastCall![0])).toEqual({
      "budget-transactions": null,
      "budget-recurring": null,
      "budget-settings": "{\"currency\":\"EUR\"}",
      "budget-categories": null,
    });
    expect(Object.keys(JSON.parse(save.mock.lastCall![0]))).toEqual([
      "budget-transactions",
      "budget-recurring",
      "budget-settings",
      "budget-categories",
    ]);
    expect(toast).not.toHaveBeenCalled();
  });

  it("reports an unreadable storage or a failed save as the toast", async () => {
    const toast = vi.fn();
    const storage = new MemoryStorage();
    storage.failReads = true;
    await downloadRecoveryData(toast, () => recoveryText(storage), async () => true);
    await downloadRecoveryData(toast, () => "{}", async () => {
      throw "The file could not be written.";
    });
    expect(toast.mock.calls).toEqual([[recoveryFailedMessage], [recoveryFailedMessage]]);
  });

  it("shows nothing for a cancelled save", async () => {
    const toast = vi.fn();
    await downloadRecoveryData(toast, () => "{}", async () => false);
    expect(toast).not.toHaveBeenCalled();
  });
});

describe("dialog requests", () => {
  it("titles each request type", () => {
    expect(dialogTitle({ type: "confirm", title: "Delete?", text: "", button: "Delete", run: () => {} })).toBe("Delete?");
    expect(dialogTitle({ type: "entry" })).toBe("Add transaction");
    expect(dialogTitle({ type: "entry", entry: {} as never })).toBe("Edit transaction");
    expect(dialogTitle({ type: "rule" })).toBe("Add schedule");
    expect(dialogTitle({ type: "rule", rule: {} as never })).toBe("Edit schedule");
    expect(dialogTitle({ type: "category" })).toBe("Add category");
    expect(dialogTitle({ type: "category", category: {} as never })).toBe("Edit category");
    expect(dialogTitle({ type: "navigation" })).toBe("Navigation");
    expect(dialogTitle({ type: "search" })).toBe("Find a transaction");
  });

  it("keys hosts by request identity, not by type", () => {
    const a = { type: "confirm" };
    const b = { type: "confirm" };
    expect(requestKey(a)).toBe(requestKey(a));
    expect(requestKey(a)).not.toBe(requestKey(b));
  });
});
