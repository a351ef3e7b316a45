import { describe, expect, it } from "vitest";
import { emptyBudget, type Category } from "./records";
import { loadStoredBudget, normalizeBudget, toDocument } from "./repair";

const tx = (id: string, category: string, type = "expense", extra: object = {}) => ({
  id,
  amount: 10,
  type,
  category,
  date: "2024-05-01",
  ...extra,
});
const schedule = (id: string, category: string, type = "expense") => ({
  id,
  amount: 10,
  type,
  category,
  startDate: "2024-01-01",
  frequency: "monthly",
});
const doc = (parts: object = {}) => ({ ...emptyBudget(), ...parts });
const cat = (id: string, type = "expense"): Category => ({ id, name: "Cat", type: type as Category["type"], color: "#000000" });

describe("normalizeBudget failures", () => {
  it.each([
    ["an array", [], "Check the backup — Invalid input: expected object, received array"],
    [
      "a zero amount at position 3",
      doc({ transactions: [tx("a", "5"), tx("b", "5"), tx("c", "5"), tx("d", "5", "expense", { amount: 0 })] }),
      "Check transactions.3.amount — Too small: expected number to be >0",
    ],
    [
      "weekday 9",
      doc({ recurringTransactions: [schedule("r", "5"), { ...schedule("s", "5"), frequency: "custom", customFrequency: { type: "weekly", weekdays: [1, 9] } }] }),
      "Check recurringTransactions.1.customFrequency.weekdays.1 — Too big: expected number to be <=6",
    ],
    ["trimmed duplicate categories", doc({ categories: [cat("1"), cat(" 1 ")] }), "Two categories have the same ID. Resolve that in the backup first."],
    ["duplicate schedules", doc({ recurringTransactions: [schedule("r", "5"), schedule("r", "6")] }), "Two schedules have the same ID. Resolve that in the backup first."],
  ])("refuses %s", (_name, value, message) => {
    expect(() => normalizeBudget(value)).toThrow(new Error(message));
  });
});

describe("normalizeBudget repair", () => {
  it("renews repeated transaction ids only", () => {
    const result = normalizeBudget(
      doc({
        categories: [cat("A"), cat("a")],
        transactions: [tx("x", "A"), tx("x", "a"), tx("r", "A")],
        recurringTransactions: [schedule("r", "A")],
      }),
    );
    expect(result.transactions[0]!.id).toBe("x");
    expect(result.transactions[1]!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(result.transactions[2]!.id).toBe("r");
    expect(result.recurringTransactions[0]!.id).toBe("r");
    expect(result.categories.map((c) => c.id)).toEqual(["A", "a"]);
  });

  it("moves entries of a missing or mistyped category into one recovery category per type", () => {
    const result = normalizeBudget(
      doc({
        transactions: [tx("a", "1"), tx("b", "1"), tx("c", "1", "income"), tx("d", "99", "savings")],
        recurringTransactions: [schedule("s", "nope")],
      }),
    );
    expect(result.transactions.map((t) => t.category)).toEqual(["recovered-expense", "recovered-expense", "1", "recovered-savings"]);
    expect(result.recurringTransactions[0]!.category).toBe("recovered-expense");
    const added = result.categories.slice(17);
    expect(added).toEqual([
      { id: "recovered-expense", type: "expense", name: "Recovered expense", color: "#0D7C7B" },
      { id: "recovered-savings", type: "savings", name: "Recovered savings", color: "#0D7C7B" },
    ]);
    expect(Object.keys(added[0]!)).toEqual(["id", "type", "name", "color"]);
  });

  it("steps around recovery ids held by another type", () => {
    const one = normalizeBudget(doc({ categories: [cat("recovered-expense", "income")], transactions: [tx("a", "zz")] }));
    expect(one.transactions[0]!.category).toBe("recovered-expense-");
    const two = normalizeBudget(
      doc({ categories: [cat("recovered-expense", "income"), cat("recovered-expense-", "savings")], transactions: [tx("a", "zz")] }),
    );
    expect(two.transactions[0]!.category).toBe("recovered-expense--");
    const existing = normalizeBudget(
      doc({ categories: [cat("recovered-expense", "income"), cat("recovered-expense-")], transactions: [tx("a", "zz")] }),
    );
    expect(existing.transactions[0]!.category).toBe("recovered-expense-");
    expect(existing.categories).toHaveLength(2);
  });

  it("fails rather than make a recovery id too long to read back", () => {
    const blockers = Array.from({ length: 240 }, (_, i) => cat(`recovered-expense${"-".repeat(i)}`, "income"));
    expect(() => normalizeBudget(doc({ categories: blockers, transactions: [tx("a", "zz")] }))).toThrow(
      "Remove unused categories to leave space for recovery.",
    );
    // Just short enough: the id of 256 characters is still made.
    const fewer = blockers.slice(0, 256 - "recovered-expense".length);
    const result = normalizeBudget(doc({ categories: fewer, transactions: [tx("a", "zz")] }));
    expect(result.transactions[0]!.category).toHaveLength(256);
    expect(normalizeBudget(toDocument(result))).toEqual(result);
  });

  it("needs space below 1,000 categories for a new recovery category", () => {
    const full = Array.from({ length: 1000 }, (_, i) => cat(`c${i}`));
    expect(() => normalizeBudget(doc({ categories: full, transactions: [tx("a", "zz")] }))).toThrow(
      "Remove unused categories to leave space for recovery.",
    );
    full[999] = cat("recovered-expense");
    expect(normalizeBudget(doc({ categories: full, transactions: [tx("a", "zz")] })).categories).toHaveLength(1000);
  });

  it("drops version, keeps the input intact and orders the document", () => {
    const input = { version: 1, ...doc({ transactions: [tx(" a ", "5")] }) };
    const before = JSON.stringify(input);
    const result = normalizeBudget(input);
    expect(JSON.stringify(input)).toBe(before);
    expect(Object.keys(result)).toEqual(["transactions", "recurringTransactions", "categories", "settings"]);
    const stored = toDocument({ ...result, settings: { ...result.settings, theme: "dark" } as never });
    expect(Object.keys(stored)).toEqual(["version", "transactions", "recurringTransactions", "categories", "settings"]);
    expect(stored.version).toBe(1);
    expect(stored.settings).toEqual({ currency: "USD", startOfWeek: 0, defaultCategories: true });
  });
});

describe("loadStoredBudget", () => {
  const none = () => null;

  it("reads the stored text and fails on text that is not JSON", () => {
    const stored = JSON.stringify(toDocument(emptyBudget()));
    expect(loadStoredBudget(stored, none)).toEqual(emptyBudget());
    expect(() => loadStoredBudget("{nope", none)).toThrow(SyntaxError);
  });

  it("starts from the empty budget when nothing is stored", () => {
    expect(loadStoredBudget(undefined, none)).toEqual(emptyBudget());
    expect(loadStoredBudget(null)).toEqual(emptyBudget());
  });

  it("assembles the earlier layout's keys", () => {
    const keys: Record<string, string> = {
      "budget-transactions": JSON.stringify([tx("a", "5"), tx("b", "42"), tx("c", "5", "income")]),
      "budget-settings": "{}",
    };
    const result = loadStoredBudget(undefined, { getItem: (key: string) => keys[key] ?? null });
    expect(result.categories.slice(0, 17)).toEqual(emptyBudget().categories);
    expect(result.transactions.map((t) => t.category)).toEqual(["5", "recovered-expense", "recovered-income"]);
    expect(result.settings).toEqual({ currency: "USD", startOfWeek: 0, defaultCategories: true });

    const categories = JSON.stringify([cat("only")]);
    expect(loadStoredBudget(undefined, (key) => (key === "budget-categories" ? categories : null)).categories).toEqual([cat("only")]);
    expect(() => loadStoredBudget(undefined, (key) => (key === "budget-transactions" ? "null" : null))).toThrow(
      "Check transactions — Invalid input: expected array, received null",
    );
  });
});
