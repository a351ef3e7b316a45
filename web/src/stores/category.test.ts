import { describe, expect, it } from "vitest";
import { emptyBudget, SchemaFailure } from "@core";
import type { BudgetDocument } from "@core";
import { useBudgetStore } from "./budget";
import { deleteInUseMessage, duplicateCategoryMessage, typeInUseMessage, useCategoryStore } from "./category";
import { laterTask, useStoreTestContext } from "./testSetup";

const ctx = useStoreTestContext();

// Category "12" (Other Expenses) is used by a transaction, "11" (Shopping) only
// by a paused schedule, "10" (Entertainment) by nothing.
function fixture(): BudgetDocument {
  return {
    ...emptyBudget(),
    transactions: [
      { id: "t1", amount: 5, type: "expense", category: "12", description: "", date: "2025-03-01", isRecurring: false },
    ],
    recurringTransactions: [
      {
        id: "r1",
        amount: 9,
        type: "expense",
        category: "11",
        description: "",
        startDate: "2024-01-01",
        endDate: "2024-06-01",
        paused: true,
        frequency: "monthly",
      },
    ],
  };
}

function setup() {
  const budget = useBudgetStore();
  budget.loadFromLocalStorage();
  budget.commit(fixture());
  return { budget, categories: useCategoryStore() };
}

describe("category rules", () => {
  it.each([
    ["an expense named like one in another case", { name: "food & DINING", type: "expense" }, duplicateCategoryMessage],
    ["a name of spaces only", { name: "   ", type: "expense" }, SchemaFailure],
  ] as const)("refuses %s", (_label, input, failure) => {
    const { budget, categories } = setup();
    const before = budget.data;
    expect(() => categories.addCategory(input)).toThrow(failure);
    expect(budget.data).toBe(before);
  });

  it("adds with a fresh id, trimmed name and default colour; same name under another type is allowed", () => {
    const { categories } = setup();
    const added = categories.addCategory({ id: "mine", name: "  Food & Dining ", type: "savings" });
    expect(added.id).not.toBe("mine");
    expect(added).toMatchObject({ name: "Food & Dining", type: "savings", color: "#0F4C3A" });
    expect(categories.savingsCategories.at(-1)).toEqual(added);
    expect(JSON.parse(ctx.storage.getItem("quillmoor.ledger.v1")!).categories).toHaveLength(18);
  });

  it("renames a category to its own name in capitals, in place", () => {
    const { categories } = setup();
    expect(categories.updateCategory("5", { name: "HOUSING" })?.name).toBe("HOUSING");
    expect(categories.categories[4]).toMatchObject({ id: "5", name: "HOUSING" });
    expect(categories.updateCategory("nope", { name: "X" })).toBeUndefined();
  });

  it("changes type only while not in use, a schedule counting as use", () => {
    const { categories } = setup();
    expect(categories.updateCategory("10", { type: "income" })?.type).toBe("income");
    expect(categories.incomeCategories.map((c) => c.id)).toContain("10");
    expect(() => categories.updateCategory("11", { type: "income" })).toThrow(typeInUseMessage);
    expect(() => categories.updateCategory("12", { type: "income" })).toThrow(typeInUseMessage);
  });

  it("deletes only what nothing refers to", () => {
    const { categories } = setup();
    expect(categories.used("11")).toBe(true);
    expect(() => categories.deleteCategory("11")).toThrow(deleteInUseMessage);
    expect(() => categories.deleteCategory("12")).toThrow(deleteInUseMessage);
    categories.deleteCategory("10");
    expect(categories.getCategoryById("10")).toBeUndefined();
    expect(categories.expenseCategories).toHaveLength(7);
    expect(categories.regularExpenseCategories).toEqual(categories.expenseCategories);
  });

  it("passes the budget store's refusal through", async () => {
    const { budget, categories } = setup();
    budget.commit(fixture());
    await laterTask();
    ctx.storage.setItem("quillmoor.ledger.v1", "{}");
    expect(() => categories.addCategory({ name: "New", type: "expense" })).toThrow(
      "This budget changed in another window. Reload before editing.",
    );
  });
});
