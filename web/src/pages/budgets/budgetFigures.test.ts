import { describe, expect, it } from "vitest";
import { budgetStatuses, formatMoney, type Category, type Transaction } from "@core";
import { limitTotals, remainderText, rolloverNote, sortStatuses, spendingLine, trackWidth } from "./budgetFigures";

const money = (n: number) => formatMoney(n, "en-US", "USD");
const cat = (id: string, extra: Partial<Category> = {}): Category => ({ id, name: id, type: "expense", color: "#000000", ...extra });
let seq = 0;
const spend = (category: string, date: string, amount: number, refund = false): Transaction => ({
  id: `t${++seq}`,
  amount,
  type: "expense",
  category,
  description: "",
  date,
  isRecurring: false,
  ...(refund ? { refund } : {}),
});

describe("budget figures", () => {
  const categories = [
    cat("none"),
    cat("half", { budgetLimit: 100 }),
    cat("over", { budgetLimit: 50 }),
    cat("refunds", { budgetLimit: 40 }),
    cat("also-half", { budgetLimit: 10 }),
    // Overspent by 80 in February: March starts with a limit of -30.
    cat("rolling", { budgetLimit: 50, rollover: true, rolloverFrom: "2025-02" }),
  ];
  const transactions = [
    spend("none", "2025-03-02", 7),
    spend("half", "2025-03-03", 50),
    spend("over", "2025-03-04", 70),
    spend("refunds", "2025-03-05", 5),
    spend("refunds", "2025-03-06", 15, true),
    spend("also-half", "2025-03-07", 5),
    spend("rolling", "2025-02-10", 130),
    spend("rolling", "2025-03-08", 10),
  ];
  const statuses = sortStatuses(budgetStatuses(categories, transactions, "2025-03"));

  it("sorts by share of the limit, ties in category order, no limit last", () => {
    expect(statuses.map((s) => s.category.id)).toEqual(["over", "rolling", "half", "also-half", "refunds", "none"]);
  });

  it("totals only the categories with a limit, the negative limit included", () => {
    // Limits 100 + 50 + 40 + 10 - 30; spent 50 + 70 - 10 + 5 + 10.
    expect(limitTotals(statuses)).toEqual({ count: 5, limit: 170, spent: 125, remaining: 45 });
    expect(limitTotals([])).toEqual({ count: 0, limit: 0, spent: 0, remaining: 0 });
  });

  it.each([
    ["none", "$7.00 spent · No limit", null, null],
    ["over", "$70.00 spent of $50.00", "$20.00 over", 100],
    ["refunds", "-$10.00 spent of $40.00", "$50.00 left", 0],
    ["rolling", "$10.00 spent of -$30.00", "$40.00 over", 100],
    ["half", "$50.00 spent of $100.00", "$50.00 left", 50],
  ])("line of %s", (id, line, remainder, width) => {
    const s = statuses.find((x) => x.category.id === id)!;
    expect(spendingLine(s, money)).toBe(line);
    expect(remainderText(s, money)).toBe(remainder);
    expect(s.fraction === null ? null : trackWidth(s.fraction)).toBe(width);
  });

  it("shows a rollover's base and carry", () => {
    const s = statuses.find((x) => x.category.id === "rolling")!;
    expect(rolloverNote(s, money)).toBe("$50.00 base · -$80.00 carried in");
  });
});
