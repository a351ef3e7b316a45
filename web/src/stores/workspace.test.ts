import { beforeEach, describe, expect, it, vi } from "vitest";
import { useBudgetStore } from "./budget";
import { toastDuration, useWorkspaceStore } from "./workspace";
import { makerSiteOrigin, nodeDownloadPage, serviceOrigin } from "../platform/host";
import { localNoon, useStoreTestContext } from "./testSetup";

const shell = vi.hoisted(() => ({ desktop: false, openUrl: vi.fn(async (_url: string) => undefined) }));
vi.mock("../platform/bridge", () => ({ hasBridge: () => shell.desktop }));
vi.mock("../platform/opener", () => ({ openUrl: shell.openUrl }));

const ctx = useStoreTestContext("2025-01-31");

beforeEach(() => {
  shell.desktop = false;
  shell.openUrl.mockReset();
  window.history.replaceState(null, "", "/");
});

describe("month", () => {
  it("accepts only real months from 1900-01 to 2199-12", () => {
    const ws = useWorkspaceStore();
    expect(ws.month).toBe("2025-01");
    for (const bad of ["2025-13", "1899-12", "2200-01", "2025-1", "2025-01-01", ""]) ws.selectMonth(bad);
    expect(ws.month).toBe("2025-01");
    ws.selectMonth("2199-12");
    ws.moveMonth(1);
    expect(ws.month).toBe("2199-12");
    ws.selectMonth("1900-01");
    ws.moveMonth(-1);
    expect(ws.month).toBe("1900-01");
    ws.moveMonth(14);
    expect(ws.month).toBe("1901-03");
  });

  it.each([
    ["follows the calendar while the old month is shown", "2025-01", false, "2025-02"],
    ["stays on another shown month", "2025-03", false, "2025-03"],
    ["stays while a dialog is open", "2025-01", true, "2025-01"],
  ])("%s", async (_label, shown, dialog, expected) => {
    const ws = useWorkspaceStore();
    await ws.init();
    ws.selectMonth(shown);
    if (dialog) ws.open({ type: "search" });
    vi.setSystemTime(localNoon("2025-02-01"));
    ws.sync();
    expect(ws.month).toBe(expected);
    expect(useBudgetStore().todayISO).toBe("2025-02-01");
    // Once left behind, later syncs keep the shown month.
    ws.close();
    ws.sync();
    expect(ws.month).toBe(expected);
  });

  it("recomputes the summary for the shown month", () => {
    const ws = useWorkspaceStore();
    const budget = useBudgetStore();
    budget.addTransaction({ amount: 20, type: "expense", category: "7", description: "", date: "2024-12-05" });
    expect(ws.summary.actual.expense).toBe(0);
    ws.moveMonth(-1);
    expect(ws.summary.month).toBe("2024-12");
    expect(ws.summary.actual.expense).toBe(20);
  });
});

describe("toast and dialog", () => {
  it("keeps the newest toast for its full time", () => {
    const ws = useWorkspaceStore();
    ws.toast("Saved.");
    vi.advanceTimersByTime(2000);
    ws.toast("Deleted.");
    vi.advanceTimersByTime(toastDuration - 1);
    expect(ws.message).toBe("Deleted.");
    vi.advanceTimersByTime(1);
    expect(ws.message).toBe("");
  });

  it("holds one request at a time; switching budgets closes it", () => {
    const ws = useWorkspaceStore();
    const first = { type: "entry" as const, kind: "income" as const };
    const second = { type: "confirm" as const, title: "Delete", text: "Sure?", button: "Delete", run: () => undefined };
    ws.open(first);
    ws.open(second);
    expect(ws.modal).toBe(second);
    ws.sample();
    expect(ws.modal).toBeNull();
    ws.open(first);
    ws.personal();
    expect(ws.modal).toBeNull();
  });
});

describe("page start and budgets", () => {
  it.each([
    ["?open=example", true, ""],
    ["?open=", false, "?open="],
    ["?open=other", false, ""],
  ])("address %s", async (query, example, searchAfter) => {
    window.history.replaceState(null, "", `/index.html${query}#/budgets`);
    const ws = useWorkspaceStore();
    expect(ws.ready).toBe(false);
    await ws.init();
    expect(ws.ready).toBe(true);
    expect(useBudgetStore().demo).toBe(example);
    expect(window.location.search).toBe(searchAfter);
    expect(window.location.hash).toBe("#/budgets");
  });

  it("becomes ready over a stored budget that cannot be opened, and posts nothing", async () => {
    const text = JSON.stringify({
      transactions: "not a list",
      recurringTransactions: [
        { id: "r", amount: 5, type: "expense", category: "7", description: "", startDate: "2024-01-01", frequency: "daily" },
      ],
    });
    ctx.storage.setItem("quillmoor.ledger.v1", text);
    ctx.storage.writes = 0;
    const ws = useWorkspaceStore();
    const budget = useBudgetStore();
    await ws.init();
    expect(ws.ready).toBe(true);
    expect(budget.error).toBe(
      "Could not open the saved budget. Nothing was overwritten. Download the original file for recovery.",
    );
    vi.setSystemTime(localNoon("2025-02-02"));
    ws.sync();
    expect(budget.transactions).toHaveLength(0);
    expect(ctx.storage.writes).toBe(0);
    expect(ctx.storage.getItem("quillmoor.ledger.v1")).toBe(text);
  });

  it("opens the example without storage and leaves it for the stored budget", async () => {
    const ws = useWorkspaceStore();
    const budget = useBudgetStore();
    await ws.init();
    budget.addTransaction({ amount: 20, type: "expense", category: "7", description: "Mine", date: "2025-01-05" });
    const text = ctx.storage.getItem("quillmoor.ledger.v1");
    ws.selectMonth("2024-06");
    ws.sample();
    expect(budget.demo).toBe(true);
    expect(ws.month).toBe("2025-01");
    expect(budget.transactions.length).toBeGreaterThan(30);
    vi.setSystemTime(localNoon("2025-02-03"));
    ws.sync();
    expect(budget.todayISO).toBe("2025-01-31");
    ws.personal();
    expect(budget.demo).toBe(false);
    expect(budget.todayISO).toBe("2025-02-03");
    expect(ws.month).toBe("2025-02");
    expect(budget.transactions.map((t) => t.description)).toEqual(["Mine"]);
    expect(ctx.storage.getItem("quillmoor.ledger.v1")).toBe(text);
  });

  it("names categories and formats money in the budget's currency", () => {
    const ws = useWorkspaceStore();
    expect(ws.name("7")).toBe("Food & Dining");
    expect(ws.name("missing")).toBe("Uncategorized");
    expect(ws.money(1234.5)).toBe("$1,234.50");
    useBudgetStore().updateSettings({ currency: "EUR" });
    expect(ws.money(-3)).toBe("-€3.00");
  });
});

describe("external", () => {
  it("opens only the allowed addresses through the shell", async () => {
    shell.desktop = true;
    const ws = useWorkspaceStore();
    for (const address of [nodeDownloadPage, `${serviceOrigin}/privacy`, `${makerSiteOrigin}/support`]) {
      await ws.external(address);
    }
    for (const address of [
      `${nodeDownloadPage}/current`,
      serviceOrigin.replace("https:", "http:") + "/x",
      `${serviceOrigin}.evil.example/`,
      "https://example.com/",
      "not an address",
    ]) {
      await ws.external(address);
    }
    expect(shell.openUrl.mock.calls.map((c) => c[0])).toEqual([
      nodeDownloadPage,
      `${serviceOrigin}/privacy`,
      `${makerSiteOrigin}/support`,
    ]);
    expect(ws.message).toBe("");
  });

  it("shows a toast when the shell cannot open it, and uses a new browsing context elsewhere", async () => {
    shell.desktop = true;
    shell.openUrl.mockRejectedValueOnce("Command plugin:opener|open_url not allowed by ACL");
    const ws = useWorkspaceStore();
    await ws.external(nodeDownloadPage);
    expect(ws.message).toBe(`Open ${nodeDownloadPage} in your browser.`);

    shell.desktop = false;
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await ws.external(nodeDownloadPage);
    expect(open).toHaveBeenCalledWith(nodeDownloadPage, "_blank", "noopener,noreferrer");
    open.mockRestore();
  });
});
