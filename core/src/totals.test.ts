import { describe, expect, it } from "vitest";
import { emptyBudget, type BudgetDocument, type Category, type Transaction } from "./records";
import { budgetStatuses, monthSummary, rolloverCarry, spendingBreakdown, totals, transactionsBetween } from "./totals";

let seq = 0;
const tx = (date: string, amount: number, type: Transaction["type"] = "expense", category = "7", extra: Partial<Transaction> = {}): Transaction => ({
  id: `t${seq++}`,
  amount,
  type,
  category,
  description: "",
  date,
  isRecurring: false,
  ...extra,
});
const expenseCategory = (id: string, extra: Partial<Category> = {}): Category => ({ id, name: `Cat ${id}`, type: "expense", color: "#000000", ...extra });

describe("totals", () => {
  it.each([
    [[tx("2024-01-01", 5)], null],
    [[tx("2024-01-01", 3000, "income"), tx("2024-01-02", 400, "savings")], 13.3],
    [[tx("2024-01-01", 3, "income"), tx("2024-01-02", 0.01, "savings")], 0.3],
    [[tx("2024-01-01", 4, "income"), tx("2024-01-02", 0.01, "savings")], 0.3], // 2.5 tenths: a half rounds up
  ])("savings rate %#", (entries, rate) => {
    expect(totals(entries).savingsRate).toBe(rate);
  });

  it("sums in cents with refunds counting negative", () => {
    const result = totals([
      tx("2024-01-01", 1000.1, "income"),
      tx("2024-01-02", 0.1),
      tx("2024-01-02", 0.2),
      tx("2024-01-03", 0.05, "expense", "7", { refund: true }),
      tx("2024-01-04", 100, "savings"),
    ]);
    expect(result).toEqual({ income: 1000.1, expense: 0.25, savings: 100, net: 999.85, available: 899.85, savingsRate: 10 });
    expect(Object.keys(result)).toEqual(["income", "expense", "savings", "net", "available", "savingsRate"]);
  });
});

describe("spendingBreakdown", () => {
  it("orders by amount, then name, and names unknown ids", () => {
    const categories = [expenseCategory("a", { name: "beta" }), expenseCategory("b", { name: "Alpha" }), expenseCategory("c", { name: "Zed" })];
    const rows = spendingBreakdown(
      [
        tx("2024-01-01", 10, "expense", "a"),
        tx("2024-01-01", 10, "expense", "b"),
        tx("2024-01-01", 99, "income", "a"),
        tx("2024-01-01", 30, "expense", "c", { refund: true }),
        tx("2024-01-01", 5, "expense", "c"),
        tx("2024-01-01", 12, "expense", "gone"),
      ],
      categories,
    );
    expect(rows).toEqual([
      { id: "gone", name: "Uncategorized", amount: 12 },
      { id: "b", name: "Alpha", amount: 10 },
      { id: "a", name: "beta", amount: 10 },
      { id: "c", name: "Zed", amount: -25 },
    ]);
  });
});

describe("budgets and rollover", () => {
  const rent = expenseCategory("r", { budgetLimit: 400, rollover: true });
  const spending = [tx("2024-01-10", 300, "expense", "r"), tx("2024-02-10", 500, "expense", "r")];

  it("carries the unspent limit forward and overspending too", () => {
    const [feb] = budgetStatuses([rent], spending, "2024-02");
    expect(feb).toMatchObject({ spent: 500, carry: 100, limit: 500, remaining: 0, fraction: 1 });
    const [mar] = budgetStatuses([rent], spending, "2024-03");
    expect(mar).toMatchObject({ spent: 0, carry: 0, limit: 400, remaining: 400, fraction: 0 });
    const over = [tx("2024-01-10", 700, "expense", "r")];
    expect(budgetStatuses([rent], over, "2024-02")[0]).toMatchObject({ carry: -300, limit: 100 });
    const deep = [tx("2024-01-10", 1300, "expense", "r"), tx("2024-02-03", 20, "expense", "r")];
    expect(budgetStatuses([rent], deep, "2024-02")[0]).toMatchObject({ carry: -900, limit: -500, remaining: -520, fraction: 1 });
  });

  it("reads the edge cases of a zero or missing limit", () => {
    const zero = [tx("2024-01-10", 800, "expense", "r")];
    expect(budgetStatuses([rent], zero, "2024-02")[0]).toMatchObject({ carry: -400, limit: 0, fraction: 0 });
    expect(budgetStatuses([rent], [...zero, tx("2024-02-01", 1, "expense", "r")], "2024-02")[0]!.fraction).toBe(1);
    const noLimit = expenseCategory("n", { rollover: true });
    expect(budgetStatuses([noLimit], [tx("2024-01-01", 5, "expense", "n")], "2024-02")[0]).toMatchObject({
      carry: 0,
      limit: null,
      remaining: null,
      fraction: null,
    });
  });

  it("starts the carry at rolloverFrom and lists expense categories in order", () => {
    const from = { ...rent, rolloverFrom: "2023-11" };
    const income: Category = { id: "i", name: "Pay", type: "income", color: "#000000", budgetLimit: 10 };
    const statuses = budgetStatuses([income, from, expenseCategory("x")], spending, "2024-01");
    expect(statuses.map((s) => s.category.id)).toEqual(["r", "x"]);
    expect(statuses[0]).toMatchObject({ carry: 800, limit: 1200, spent: 300 });
    expect(rolloverCarry(100, 10, undefined, () => 0)).toBe(0);
    expect(rolloverCarry(100, 10, 10, () => 0)).toBe(0);
    expect(rolloverCarry(0.1, 3, 0, () => 0.2)).toBe(-0.3);
  });
});

describe("monthSummary", () => {
  const document = (): BudgetDocument => ({
    ...emptyBudget(),
    transactions: [
      tx("2024-06-03", 10, "expense", "7", { id: "a" }),
      tx("2024-06-03", 20, "expense", "7", { id: "b" }),
      tx("2024-06-10", 3000, "income", "1", { id: "pay" }),
      tx("2024-06-20", 40, "expense", "6", { id: "later" }),
      tx("2024-05-15", 7, "expense", "7", { id: "may" }),
      tx("2024-01-02", 1, "savings", "13", { id: "jan" }),
    ],
    recurringTransactions: [
      { id: "rent", amount: 900, type: "expense", category: "5", description: "Rent", startDate: "2024-01-20", frequency: "monthly" },
    ],
  });

  it("splits posted rows from what is still to come", () => {
    const summary = monthSummary(document(), "2024-06", "2024-06-15");
    expect(summary.rows.map((t) => t.id)).toEqual(["pay", "a", "b"]);
    expect(summary.future.map((t) => t.id)).toEqual(["later", "due:rent:2024-06-20"]);
    expect(summary.actual).toMatchObject({ income: 3000, expense: 30 });
    expect(summary.forecast).toMatchObject({ income: 3000, expense: 970, available: 2030 });
    expect(summary.breakdown).toEqual([{ id: "7", name: "Food & Dining", amount: 30 }]);
    expect(summary.positiveSpending).toBe(30);
    expect(summary.budgets.map((b) => b.category.id)).toEqual(["5", "6", "7", "8", "9", "10", "11", "12"]);
    expect(summary.budgets[2]!.spent).toBe(30);
    expect(summary.budgets[1]!.spent).toBe(0); // dated after asOf
    expect(summary.trend.map((p) => p.period)).toEqual(["2024-01", "2024-02", "2024-03", "2024-04", "2024-05", "2024-06"]);
    expect(summary.trend[0]).toMatchObject({ period: "2024-01", savings: 1 });
    expect(summary.trend[5]).toMatchObject({ income: 3000, expense: 30, savingsRate: 0 });
    expect(Object.keys(summary)).toEqual(["month", "asOf", "rows", "future", "actual", "forecast", "breakdown", "positiveSpending", "budgets", "trend"]);
  });

  it("has no future for a past month and no rows for a future one", () => {
    const past = monthSummary(document(), "2024-05", "2024-06-15");
    expect(past.future).toEqual([]);
    expect(past.forecast).toEqual(past.actual);
    const ahead = monthSummary(document(), "2024-07", "2024-06-15");
    expect(ahead.rows).toEqual([]);
    expect(ahead.actual).toEqual({ income: 0, expense: 0, savings: 0, net: 0, available: 0, savingsRate: null });
    expect(ahead.future.map((t) => t.id)).toEqual(["due:rent:2024-07-20"]);
    const onFirst = monthSummary(document(), "2024-07", "2024-06-30");
    expect(onFirst.future.map((t) => t.date)).toEqual(["2024-07-20"]);
  });

  it("spans the trend across a year", () => {
    expect(monthSummary(emptyBudget(), "2025-01", "2025-01-10").trend.map((p) => p.period)).toEqual([
      "2024-08", "2024-09", "2024-10", "2024-11", "2024-12", "2025-01",
    ]);
  });

  it("keeps a negative breakdown row out of the positive spending", () => {
    const doc = { ...emptyBudget(), transactions: [tx("2024-06-01", 50, "expense", "11"), tx("2024-06-02", 80, "expense", "7", { refund: true }), tx("2024-06-02", 5, "expense", "7")] };
    const summary = monthSummary(doc, "2024-06", "2024-06-30");
    expect(summary.breakdown.map((r) => r.amount)).toEqual([50, -75]);
    expect(summary.positiveSpending).toBe(50);
  });
});

describe("monthSummary by months", () => {
  // A year and a half of entries of every kind over rolling and fixed limits,
  // with entries later in the month than the day shown.
  const categories = [
    expenseCategory("7", { budgetLimit: 300, rollover: true }),
    expenseCategory("8", { budgetLimit: 120, rollover: true, rolloverFrom: "2024-06" }),
    expenseCategory("9", { budgetLimit: 50 }),
    expenseCategory("10"),
    // Spending only after the day shown: no posted month to start a rollover from.
    expenseCategory("12", { budgetLimit: 80, rollover: true }),
  ];
  const entries: Transaction[] = [tx("2025-03-20", 30, "expense", "12")];
  for (let i = 0; i < 400; i++) {
    const month = String((i % 12) + 1).padStart(2, "0");
    const date = `${2024 + ((i >> 4) % 2)}-${month}-${String((i % 28) + 1).padStart(2, "0")}`;
    const kind = i % 9;
    entries.push(
      kind === 0
        ? tx(date, 1500 + i, "income", "1")
        : kind === 1
          ? tx(date, 40, "savings", "13")
          : tx(date, ((i * 37) % 9000) / 100 + 0.01, "expense", ["7", "8", "9", "10", "11"][i % 5]!, i % 11 === 0 ? { refund: true } : {}),
    );
  }
  const document: BudgetDocument = { ...emptyBudget(), categories, transactions: entries };
  // One entry whose date is no calendar day makes the summary scan every entry;
  // dated after any day, it is never posted and in no month, so nothing changes.
  const scanned: BudgetDocument = { ...document, transactions: [...entries, tx("later", 99)] };

  it.each([
    ["2025-03", "2025-03-14"],
    ["2025-03", "2025-03-31"],
    ["2024-11", "2025-03-14"],
    ["2025-06", "2025-03-14"],
    ["2024-06", "2024-06-01"],
    ["2025-01", "2024-12-31"],
    ["2023-12", "2025-03-14"],
  ])("gives the figures of a pass over every entry for %s as of %s", (month, asOf) => {
    expect(monthSummary(document, month, asOf)).toEqual(monthSummary(scanned, month, asOf));
  });

  it("follows a replaced list of entries", () => {
    const before = monthSummary(document, "2025-03", "2025-03-14");
    const next = { ...document, transactions: [...entries, tx("2025-03-02", 10, "expense", "9")] };
    const after = monthSummary(next, "2025-03", "2025-03-14");
    expect(after.rows).toHaveLength(before.rows.length + 1);
    expect(after.budgets.find((b) => b.category.id === "9")!.spent).toBeCloseTo(before.budgets.find((b) => b.category.id === "9")!.spent + 10, 2);
  });

  // Saves append one entry or replace one; the index of the list before is reused.
  const firstOf12 = entries.findIndex((t) => t.category === "12");
  const income = entries.findIndex((t) => t.type === "income");
  const expense9 = entries.findIndex((t) => t.category === "9");
  const replaced = (at: number, entry: Transaction) => entries.map((t, i) => (i === at ? entry : t));
  it.each([
    ["an expense appended in a month already shown", [...entries, tx("2025-03-02", 10, "expense", "9")]],
    ["a category's first expense appended, in a month with no entries", [...entries, tx("2023-05-09", 25, "expense", "12")]],
    ["a refund appended", [...entries, tx("2025-03-01", 4.5, "expense", "7", { refund: true })]],
    ["an entry dated no calendar day appended", [...entries, tx("later", 99)]],
    ["an expense's amount changed", replaced(expense9, { ...entries[expense9]!, amount: 1.25 })],
    ["an expense moved to another month and category", replaced(expense9, { ...entries[expense9]!, date: "2023-05-02", category: "8" })],
    ["an income made an expense", replaced(income, { ...entries[income]!, type: "expense", category: "10" })],
    ["a category's only expense moved to a later month", replaced(firstOf12, { ...entries[firstOf12]!, date: "2025-04-02" })],
    ["a category's only expense made a refund", replaced(firstOf12, { ...entries[firstOf12]!, refund: true })],
    ["an entry given a date that is no calendar day", replaced(income, { ...entries[income]!, date: "later" })],
  ])("gives the figures of a pass over every entry after %s", (_, changed) => {
    const cases = [["2025-03", "2025-03-14"], ["2025-04", "2025-04-14"], ["2024-03", "2025-03-14"], ["2023-05", "2025-03-14"], ["2024-06", "2024-06-01"]] as const;
    const before = cases.map(([month, asOf]) => monthSummary(document, month, asOf));
    const next = { ...document, transactions: changed };
    const passed = { ...next, transactions: [...changed, tx("later", 99)] };
    for (const [month, asOf] of cases) expect(monthSummary(next, month, asOf)).toEqual(monthSummary(passed, month, asOf));
    // The list before keeps its own figures.
    expect(cases.map(([month, asOf]) => monthSummary(document, month, asOf))).toEqual(before);
  });
});

describe("transactionsBetween", () => {
  const dates = ["2024-12-31", "2025-01-01", "2024-12-15", "2025-02-28", "2025-01-31", "2025-01-01", "2025-03-01", "2025-02-01"];
  const list = dates.map((date, i) => tx(date, i + 1, "expense", "7", { id: `e${i}` }));
  const byDate = (entries: Transaction[]) => [...entries].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  it.each([
    ["2024-12-15", "2025-01-31"],
    ["2024-12-31", "2025-03-01"],
    ["2025-01-01", "2025-01-01"],
    ["2025-03-01", "2025-04-01"],
    ["2023-01-01", "2026-01-01"],
  ])("after %s through %s, sorted by date, as a scan of every entry gives", (after, through) => {
    const scanned = list.filter((t) => t.date > after && t.date <= through);
    expect(byDate(transactionsBetween(list, after, through))).toEqual(byDate(scanned));
  });

  it("scans a list holding a date that is no calendar day", () => {
    const odd = [...list, tx("2025-02-30", 5)];
    expect(transactionsBetween(odd, "2025-01-31", "2025-03-01").map((t) => t.date)).toEqual(["2025-02-28", "2025-03-01", "2025-02-01", "2025-02-30"]);
  });
});
