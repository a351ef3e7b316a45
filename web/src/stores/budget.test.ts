import { describe, expect, it, vi } from "vitest";
import { emptyBudget, SchemaFailure, toDocument } from "@core";
import type { BudgetDocument, RecurringTransaction, Transaction } from "@core";
import {
  changedMessage,
  limitMessage,
  missingEntryMessage,
  openMessage,
  saveMessage,
  useBudgetStore,
} from "./budget";
import { budgetKey } from "../platform/storage";
import { laterTask, localNoon, otherWindow, useStoreTestContext } from "./testSetup";

const ctx = useStoreTestContext("2025-03-15");

function entry(i: number, extra: Partial<Transaction> = {}): Transaction {
  return {
    id: `t${i}`,
    amount: 1,
    type: "expense",
    category: "7",
    description: "",
    date: "2025-01-01",
    isRecurring: false,
    ...extra,
  };
}

function withTransactions(n: number): BudgetDocument {
  const doc = emptyBudget();
  return { ...doc, transactions: Array.from({ length: n }, (_, i) => entry(i)) };
}

function monthlyRule(extra: Partial<RecurringTransaction> = {}): RecurringTransaction {
  return {
    id: "rent",
    amount: 900,
    type: "expense",
    category: "5",
    description: "Rent",
    startDate: "2025-01-01",
    frequency: "monthly",
    ...extra,
  };
}

function stored(doc: BudgetDocument): string {
  return JSON.stringify(toDocument(doc));
}

const lunch = { amount: 12.5, type: "expense", category: " 7 ", description: "Lunch", date: "2025-03-10" } as const;

describe("loading", () => {
  it("starts from the empty budget and writes only at the first change", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    expect(store.data.categories).toHaveLength(17);
    expect(store.error).toBe("");
    expect(ctx.storage.writes).toBe(0);
    const added = store.addTransaction({ ...lunch, id: "mine" } as typeof lunch);
    expect(added.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(added).toMatchObject({ category: "7", isRecurring: false });
    expect(ctx.storage.getItem(budgetKey)).toBe(stored(store.data));
    expect(JSON.parse(ctx.storage.getItem(budgetKey)!).version).toBe(1);
  });

  it("assembles a budget from the legacy keys and leaves them in place", () => {
    const legacy = JSON.stringify([entry(1, { category: "4", type: "income" })]);
    ctx.storage.setItem("budget-transactions", legacy);
    ctx.storage.setItem("budget-settings", JSON.stringify({ currency: "EUR" }));
    ctx.storage.writes = 0;
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    expect(store.transactions.map((t) => t.id)).toEqual(["t1"]);
    expect(store.settings.currency).toBe("EUR");
    expect(ctx.storage.writes).toBe(0);
    store.addTransaction(lunch);
    expect(ctx.storage.getItem(budgetKey)).not.toBeNull();
    expect(ctx.storage.getItem("budget-transactions")).toBe(legacy);
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["a document that fails its checks", JSON.stringify({ transactions: [entry(1, { amount: 0 })], categories: [] })],
  ])("blocks on %s and never writes", (_label, text) => {
    ctx.storage.setItem(budgetKey, text);
    ctx.storage.writes = 0;
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    expect(store.error).toBe(openMessage);
    expect(store.mode).toBe("blocked");
    expect(store.data.categories).toHaveLength(17);
    expect(() => store.addTransaction(lunch)).toThrow(openMessage);
    store.sync();
    expect(ctx.storage.writes).toBe(0);
    expect(ctx.storage.getItem(budgetKey)).toBe(text);
  });

  it("blocks when storage cannot be read at all", () => {
    ctx.storage.failReads = true;
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    expect(store.error).toBe(openMessage);
    ctx.storage.failReads = false;
    expect(() => store.addTransaction(lunch)).toThrow(openMessage);
  });
});

describe("commit", () => {
  it("refuses to overwrite what another window wrote first", async () => {
    const mine = useBudgetStore();
    mine.loadFromLocalStorage();
    await laterTask();
    const other = otherWindow();
    other.run(() => {
      const theirs = useBudgetStore();
      theirs.loadFromLocalStorage();
      theirs.addTransaction({ ...lunch, description: "Theirs" });
    });
    const theirText = ctx.storage.getItem(budgetKey);
    const before = mine.data;
    expect(() => mine.addTransaction(lunch)).toThrow(changedMessage);
    expect(mine.error).toBe(changedMessage);
    expect(mine.data).toBe(before);
    // Blocked from now on, even for a change that would otherwise fit.
    expect(() => mine.clearAll()).toThrow(changedMessage);
    expect(ctx.storage.getItem(budgetKey)).toBe(theirText);
  });

  it("finds another window's change at sync", async () => {
    const mine = useBudgetStore();
    mine.loadFromLocalStorage();
    await laterTask();
    ctx.storage.setItem(budgetKey, stored(withTransactions(1)));
    mine.sync();
    expect(mine.error).toBe(changedMessage);
    expect(mine.mode).toBe("blocked");
    // A reload reads the other window's budget and clears the block.
    mine.loadFromLocalStorage();
    expect(mine.error).toBe("");
    expect(mine.transactions).toHaveLength(1);
    mine.addTransaction(lunch);
    expect(mine.transactions).toHaveLength(2);
  });

  it("holds the record limits, in the example too", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    store.commit(withTransactions(50_000));
    expect(store.transactions).toHaveLength(50_000);
    const full = store.data;
    const tooMany: BudgetDocument[] = [
      withTransactions(50_001),
      { ...emptyBudget(), recurringTransactions: Array.from({ length: 501 }, (_, i) => monthlyRule({ id: `r${i}` })) },
      {
        ...emptyBudget(),
        categories: Array.from({ length: 1001 }, (_, i) => ({ id: `c${i}`, name: `C${i}`, type: "expense" as const, color: "#0F4C3A" })),
      },
    ];
    for (const doc of tooMany) {
      expect(() => store.commit(doc)).toThrow(limitMessage);
      expect(store.data).toBe(full);
      expect(store.error).toBe("");
    }
    store.useSample(emptyBudget());
    expect(() => store.commit(withTransactions(50_001))).toThrow(limitMessage);
  });

  it("reports a full storage, keeps the stored text and saves the next change that fits", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    store.addTransaction(lunch);
    const kept = ctx.storage.getItem(budgetKey);
    const before = store.data;
    ctx.storage.quota = ctx.storage.used() + 2_000;
    expect(() => store.commit(withTransactions(500))).toThrow(saveMessage);
    expect(store.error).toBe(saveMessage);
    expect(store.data).toBe(before);
    expect(ctx.storage.getItem(budgetKey)).toBe(kept);
    expect(store.mode).toBe("normal");
    store.addTransaction({ ...lunch, description: "Small" });
    expect(store.error).toBe("");
    expect(JSON.parse(ctx.storage.getItem(budgetKey)!).transactions).toHaveLength(2);
  });

  it("writes exactly the whole document's text after every kind of change, before and after the page is idle", async () => {
    // A stored text in another layout than this page writes (spaces, members
    // reordered) is never built upon; a text this page wrote is, once the
    // page is idle after the load. Every write must still be the exact text.
    // Frames come from the faked clock, so the idle moment arrives.
    vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => setTimeout(() => step(0), 16));
    const stringify = vi.spyOn(JSON, "stringify");
    try {
      const doc = withTransactions(3);
      const { settings, ...rest } = toDocument(doc);
      const foreign = JSON.stringify({ settings, ...rest }, null, 1);
      for (const [start, idle, builtOn] of [
        [foreign, false, false],
        [foreign, true, false],
        [stored(doc), false, false],
        [stored(doc), true, true],
      ] as const) {
        ctx.storage.setItem(budgetKey, start);
        const store = useBudgetStore();
        store.loadFromLocalStorage();
        if (idle) await vi.advanceTimersByTimeAsync(1_000);
        const changes: Array<() => void> = [
          () => store.addTransaction(lunch),
          () => store.updateTransaction("t1", { amount: 7.25 }),
          () => store.updateSettings({ currency: "EUR" }),
          () => store.deleteTransaction("t0"),
          () => store.addRecurringTransaction(monthlyRule()),
        ];
        for (const [i, change] of changes.entries()) {
          stringify.mockClear();
          change();
          const whole = stringify.mock.calls.some(([value]) => value !== null && typeof value === "object" && "transactions" in value);
          if (i === 0) expect(whole).toBe(!builtOn);
          expect(ctx.storage.getItem(budgetKey)).toBe(stored(store.data));
        }
      }
    } finally {
      stringify.mockRestore();
      vi.unstubAllGlobals();
    }
  });

  it("reports a refused storage as a failed save", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    ctx.storage.failWrites = true;
    expect(() => store.addTransaction(lunch)).toThrow(saveMessage);
    ctx.storage.failWrites = false;
    store.addTransaction(lunch);
    expect(store.transactions).toHaveLength(1);
  });
});

describe("example mode", () => {
  it("never touches storage and returns to the stored budget unchanged", () => {
    const text = stored(withTransactions(3));
    ctx.storage.setItem(budgetKey, text);
    ctx.storage.writes = 0;
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    store.useSample(withTransactions(10));
    expect(store.demo).toBe(true);
    store.addTransaction(lunch);
    store.deleteTransaction("t0");
    store.clearAll();
    store.sync();
    expect(ctx.storage.writes).toBe(0);
    expect(ctx.storage.getItem(budgetKey)).toBe(text);
    store.loadFromLocalStorage(false);
    expect(store.demo).toBe(false);
    expect(store.transactions.map((t) => t.id)).toEqual(["t0", "t1", "t2"]);
    // The stored text is still the one this window read: writing works again.
    store.addTransaction(lunch);
    expect(store.error).toBe("");
  });
  it("reads the stored text once in a start, and again once a task has passed", async () => {
    ctx.storage.setItem(budgetKey, stored({ ...emptyBudget(), recurringTransactions: [monthlyRule()] }));
    const reads = vi.spyOn(ctx.storage, "getItem");
    const store = useBudgetStore();
    // The page's start: load, sync, and the commit of the due entries.
    store.loadFromLocalStorage(false);
    store.sync();
    expect(store.transactions).toHaveLength(3);
    expect(reads.mock.calls.filter(([key]) => key === budgetKey)).toHaveLength(1);

    await laterTask();
    reads.mockClear();
    store.sync();
    expect(reads.mock.calls.filter(([key]) => key === budgetKey)).toHaveLength(1);
    expect(store.mode).toBe("normal");
  });
});

describe("posting due entries", () => {
  it("posts at load when asked, and at sync after the day moves on", () => {
    ctx.storage.setItem(budgetKey, stored({ ...emptyBudget(), recurringTransactions: [monthlyRule()] }));
    const quiet = useBudgetStore();
    quiet.loadFromLocalStorage(false);
    expect(quiet.transactions).toHaveLength(0);

    quiet.loadFromLocalStorage(true);
    expect(quiet.transactions.map((t) => t.date)).toEqual(["2025-01-01", "2025-02-01", "2025-03-01"]);
    expect(quiet.recurringTransactions[0]!.lastGenerated).toBe("2025-03-01");
    expect(JSON.parse(ctx.storage.getItem(budgetKey)!).transactions).toHaveLength(3);

    vi.setSystemTime(localNoon("2025-04-02"));
    quiet.sync();
    expect(quiet.todayISO).toBe("2025-04-02");
    expect(quiet.transactions.at(-1)!.id).toBe("due:rent:2025-04-01");
    expect(quiet.generateRecurringTransactions()).toBe(0);
  });

  it("records a posting failure in error without blocking", () => {
    const doc = withTransactions(49_999);
    ctx.storage.setItem(
      budgetKey,
      stored({ ...doc, recurringTransactions: [monthlyRule({ frequency: "daily", startDate: "2025-03-14" })] }),
    );
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    expect(store.error).toBe("Too many recurring entries. Use a later first date.");
    expect(store.transactions).toHaveLength(49_999);
    store.deleteTransaction("t0");
    expect(store.error).toBe("");
  });

  it("posts a new schedule's due entries in the same commit when asked", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    const rule = store.addRecurringTransaction({ ...monthlyRule(), type: "savings", category: "13", amount: -50 }, true);
    expect(rule.amount).toBe(50);
    expect(store.transactions).toHaveLength(3);
    expect(ctx.storage.writes).toBe(1);
  });
});

describe("change operations", () => {
  it("refuses an edit or removal of an entry that no longer exists and changes nothing", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    store.addTransaction(lunch);
    const before = store.data;
    const writes = ctx.storage.writes;
    expect(() => store.updateTransaction("gone", { amount: 3 })).toThrow(missingEntryMessage);
    expect(() => store.updateRecurringTransaction("gone", { amount: 3 })).toThrow(missingEntryMessage);
    expect(() => store.deleteRecurringTransaction("gone")).toThrow(missingEntryMessage);
    expect(store.data).toBe(before);
    expect(ctx.storage.writes).toBe(writes);
  });

  it("checks records and settings strictly and keeps the budget on a failure", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    const before = store.data;
    expect(() => store.addTransaction({ ...lunch, amount: 0 })).toThrow(SchemaFailure);
    expect(() => store.updateSettings({ currency: "usd" })).toThrow(SchemaFailure);
    expect(store.data).toBe(before);
    expect(ctx.storage.writes).toBe(0);
    store.updateSettings({ currency: "EUR" });
    expect(store.settings).toEqual({ currency: "EUR", startOfWeek: 0, defaultCategories: true });
  });

  it("updates in place of the old record and keeps ids, order and posted entries", () => {
    const store = useBudgetStore();
    store.loadFromLocalStorage();
    store.commit({ ...withTransactions(3), recurringTransactions: [monthlyRule()] });
    const updated = store.updateTransaction("t1", { amount: 7.25, id: "other" } as Partial<Transaction>);
    expect(updated.id).toBe("t1");
    expect(store.transactions.map((t) => [t.id, t.amount])).toEqual([["t0", 1], ["t1", 7.25], ["t2", 1]]);
    store.generateRecurringTransactions();
    store.deleteRecurringTransaction("rent");
    expect(store.recurringTransactions).toHaveLength(0);
    expect(store.transactions).toHaveLength(6);
    store.deleteTransactions(new Set(["t0", "t2"]));
    expect(store.transactions.map((t) => t.id)).toEqual(["t1", "due:rent:2025-01-01", "due:rent:2025-02-01", "due:rent:2025-03-01"]);
    store.clearAll();
    expect(store.transactions).toHaveLength(0);
    expect(store.data.categories).toHaveLength(17);
  });
});

describe("derived members", () => {
  it("sorts newest first keeping document order, and totals by category", () => {
    const store = useBudgetStore();
    store.useSample({
      ...emptyBudget(),
      transactions: [
        entry(0, { date: "2025-01-02", amount: 10 }),
        entry(1, { date: "2025-01-03", amount: 4, refund: true }),
        entry(2, { date: "2025-01-02", type: "income", category: "1", amount: 100 }),
        entry(3, { date: "2025-01-01", type: "savings", category: "13", amount: 30 }),
      ],
    });
    expect(store.sortedTransactions.map((t) => t.id)).toEqual(["t1", "t0", "t2", "t3"]);
    expect(store.getCategoryTotals()).toEqual(
      new Map([
        ["7", { income: 0, expense: 6 }],
        ["1", { income: 100, expense: 0 }],
        ["13", { income: 0, expense: 0 }],
      ]),
    );
    expect([store.totalIncome, store.totalExpense, store.totalSavings, store.balance]).toEqual([100, 6, 30, 94]);
    expect(store.getTransactionsByDateRange("2025-01-02", "2025-01-03").map((t) => t.id)).toEqual(["t0", "t1", "t2"]);
  });
});
