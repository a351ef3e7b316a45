import { describe, expect, it } from "vitest";
import { backupText, readBackup } from "./backup";
import { emptyBudget, type BudgetDocument } from "./records";

const budget = (): BudgetDocument => ({
  ...emptyBudget(),
  categories: [{ id: "5", name: "Café", type: "expense", color: "#3478D4" }],
  transactions: [{ id: "t1", date: "2026-01-02", type: "expense", amount: 4.5, category: "5", description: "Thé", isRecurring: false }],
});

describe("backupText", () => {
  it("writes version 1 first, two-space indentation, [] on one line, characters as themselves, no final line end", () => {
    const text = backupText({ ...budget(), settings: { currency: "EUR", startOfWeek: 1, defaultCategories: false, extra: 1 } as never });
    expect(text.startsWith('{\n  "version": 1,\n  "transactions": [\n    {\n      "id": "t1",')).toBe(true);
    expect(text).toContain('"recurringTransactions": [],');
    expect(text).toContain('"name": "Café"');
    expect(text.endsWith('\n  "settings": {\n    "currency": "EUR",\n    "startOfWeek": 1,\n    "defaultCategories": false\n  }\n}')).toBe(true);
    expect(text).not.toContain("\r");
  });
});

describe("readBackup", () => {
  it("reads back what was written, also after a byte-order mark", () => {
    const document = budget();
    expect(readBackup(backupText(document))).toEqual(document);
    expect(readBackup(`\uFEFF${backupText(document)}`)).toEqual(document);
  });

  it("fills missing schedules and settings with their defaults", () => {
    const read = readBackup(JSON.stringify({ transactions: [], categories: [] }));
    expect(read.recurringTransactions).toEqual([]);
    expect(read.settings).toEqual({ currency: "USD", startOfWeek: 0, defaultCategories: true });
  });

  it.each([
    ["a syntax error", "{", /JSON/],
    ["a repeated category id", JSON.stringify({ ...budget(), categories: [...budget().categories, ...budget().categories] }), "Two categories have the same ID. Resolve that in the backup first."],
    ["a bad record", JSON.stringify({ ...budget(), transactions: [{ ...budget().transactions[0], amount: -1 }] }), /^Check transactions\.0\.amount \u2014 /],
    ["a value that is not a budget", "[]", /^Check the backup \u2014 /],
  ])("refuses %s", (_name, text, message) => {
    expect(() => readBackup(text)).toThrow(message);
  });
});
