import { describe, expect, it } from "vitest";
import { categoryInUse, categoryNameTaken } from "./categoryRules";
import type { RecurringTransaction, Transaction } from "./records";

describe("category rules", () => {
  const existing = [
    { id: "a", type: "expense" as const, name: "food" },
    { id: "b", type: "income" as const, name: "Salary" },
  ];

  it.each([
    [{ id: "new", type: "expense" as const, name: "Food" }, true],
    [{ id: "new", type: "income" as const, name: "Food" }, false],
    [{ id: "a", type: "expense" as const, name: "FOOD" }, false], // its own name
    [{ id: "new", type: "income" as const, name: "salary" }, true],
    [{ id: "new", type: "expense" as const, name: "food " }, false],
  ])("name taken %#", (category, taken) => {
    expect(categoryNameTaken(existing, category)).toBe(taken);
  });

  it("counts transactions and schedules as uses", () => {
    const t = { category: "x" } as Transaction;
    const r = { category: "y" } as RecurringTransaction;
    const doc = { transactions: [t], recurringTransactions: [r] };
    expect([categoryInUse(doc, "x"), categoryInUse(doc, "y"), categoryInUse(doc, "z")]).toEqual([true, true, false]);
  });
});
