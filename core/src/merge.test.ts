import { describe, expect, it } from "vitest";
import { mergeImported } from "./merge";
import { maxTransactions } from "./limits";
import { emptyBudget, type BudgetDocument, type RecurringTransaction, type Transaction } from "./records";

const entry = (id: string, category: string, type: Transaction["type"] = "expense"): Transaction => ({
  id,
  date: "2026-01-02",
  type,
  amount: 5,
  category,
  description: "",
  isRecurring: false,
});

const budget = (): BudgetDocument => ({
  ...emptyBudget(),
  categories: [
    ...emptyBudget().categories,
    // A category whose id is another category's name.
    { id: "Housing", name: "Rent and home", type: "expense", color: "#123456" },
  ],
});

describe("mergeImported", () => {
  it("matches categories by id and type, then by name ignoring case, else makes one new category", () => {
    const document = budget();
    const result = mergeImported(
      document,
      [
        entry("a", " food & dining "),
        entry("b", "food & dining", "income"),
        entry("c", "FOOD & DINING", "income"),
        entry("d", "Housing"),
        entry("e", "7", "income"),
      ],
      false,
    );
    const [a, b, c, d, e] = result.data.transactions;
    expect(a!.category).toBe("7");
    expect(b!.category).toBe(c!.category);
    expect(d!.category).toBe("Housing");
    const before = new Set(document.categories.map((cat) => cat.id));
    const made = result.data.categories.filter((cat) => !before.has(cat.id));
    expect(made.map(({ name, type, color }) => ({ name, type, color }))).toEqual([
      { name: "food & dining", type: "income", color: "#0F4C3A" },
      { name: "7", type: "income", color: "#0F4C3A" },
    ]);
    expect(made[0]!.id).toBe(b!.category);
    expect(e!.category).toBe(made[1]!.id);
    expect(result).toMatchObject({ added: 5, duplicates: 0 });
    expect(document.transactions).toEqual([]);
  });

  it("counts ids already in the target list, or earlier in the import, as duplicates; the other list does not count", () => {
    const document: BudgetDocument = {
      ...budget(),
      transactions: [entry("t1", "7")],
      recurringTransactions: [{ ...entry("s1", "7"), startDate: "2026-01-01", frequency: "monthly" } as RecurringTransaction],
    };
    const result = mergeImported(document, [entry("t1", "7"), entry("s1", "7"), entry("n", "7"), entry("n", "7")], false);
    expect(result).toMatchObject({ added: 2, duplicates: 2 });
    expect(result.data.transactions.map((t) => t.id)).toEqual(["t1", "s1", "n"]);
  });

  it("appends schedules to the schedules, leaving the transactions as they were", () => {
    const rule: RecurringTransaction = {
      id: "s1",
      type: "expense",
      amount: 5,
      category: "housing",
      description: "",
      startDate: "2026-01-01",
      frequency: "monthly",
    };
    const result = mergeImported(budget(), [rule], true);
    expect(result.data.recurringTransactions).toEqual([{ ...rule, category: "5" }]);
    expect(result.data.transactions).toEqual([]);
  });

  it("refuses a new category name that fails the category rule with one readable sentence", () => {
    expect(() => mergeImported(budget(), [entry("a", "x".repeat(101))], false)).toThrow(/^name \u2014 [^[{]+$/);
  });

  it("refuses an import past the record limit as a whole", () => {
    const document: BudgetDocument = {
      ...budget(),
      transactions: Array.from({ length: maxTransactions - 1 }, (_, i) => entry(`t${i}`, "7")),
    };
    expect(() => mergeImported(document, [entry("x", "7"), entry("y", "7")], false)).toThrow(/^Check transactions \u2014 /);
    expect(document.transactions).toHaveLength(maxTransactions - 1);
    expect(mergeImported(document, [entry("x", "7")], false).added).toBe(1);
  });
});
