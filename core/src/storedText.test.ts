import { describe, expect, it, vi } from "vitest";
import { emptyBudget, toDocument, storedBudgetText } from "./index";
import type { BudgetDocument, Transaction } from "./index";

function entry(i: number, extra: Partial<Transaction> = {}): Transaction {
  return {
    id: `t${i}`,
    amount: i + 0.5,
    type: "expense",
    category: "7",
    description: `entry ${i}`,
    date: "2025-01-01",
    isRecurring: false,
    ...extra,
  };
}

function budget(transactions: Transaction[]): BudgetDocument {
  return { ...emptyBudget(), transactions };
}

const exact = (document: BudgetDocument) => JSON.stringify(toDocument(document));

const base = budget([entry(0), entry(1, { tags: ["a", "b"], merchant: "Café «Ü»" }), entry(2)]);
const known = { document: base, text: exact(base) };
const list = base.transactions;

describe("storedBudgetText", () => {
  // Each change from the known budget: the text must be exactly what a whole
  // serialisation gives, whether or not the shortcut applies.
  const cases: Array<[string, BudgetDocument]> = [
    ["the same document", base],
    ["the same transactions, another category list", { ...base, categories: base.categories.slice(1) }],
    ["the same transactions, other settings", { ...base, settings: { ...base.settings, currency: "EUR", startOfWeek: 1 } }],
    ["one entry appended", { ...base, transactions: [...list, entry(3)] }],
    ["three entries appended", { ...base, transactions: [...list, entry(3), entry(4), entry(5, { refund: true })] }],
    ["the first entry replaced", { ...base, transactions: [entry(9), list[1]!, list[2]!] }],
    ["the middle entry replaced", { ...base, transactions: [list[0]!, { ...list[1]!, amount: 99 }, list[2]!] }],
    ["the last entry replaced", { ...base, transactions: [list[0]!, list[1]!, { ...list[2]!, description: '{"id":"t0"}' }] }],
    ["one entry removed", { ...base, transactions: [list[0]!, list[2]!] }],
    ["two entries replaced", { ...base, transactions: [entry(7), entry(8), list[2]!] }],
    ["the entries reordered", { ...base, transactions: [list[2]!, list[1]!, list[0]!] }],
    ["every entry removed", budget([])],
  ];
  it.each(cases)("%s", (_name, document) => {
    expect(storedBudgetText(document, known)).toBe(exact(document));
    expect(storedBudgetText(document)).toBe(exact(document));
  });

  it("serialises only the changed entries for appends, single replacements and other members", () => {
    const stringify = vi.spyOn(JSON, "stringify");
    try {
      for (const [, document] of cases.slice(0, 8)) {
        stringify.mockClear();
        storedBudgetText(document, known);
        const whole = stringify.mock.calls.filter(([value]) => Array.isArray(value) ? value === document.transactions : value !== null && typeof value === "object" && "transactions" in value);
        expect(whole).toEqual([]);
      }
    } finally {
      stringify.mockRestore();
    }
  });

  it("appends to an empty list and builds on its own results", () => {
    const empty = budget([]);
    let current = { document: empty, text: exact(empty) };
    for (let i = 0; i < 4; i += 1) {
      const next = { ...current.document, transactions: [...current.document.transactions, entry(i)] };
      const text = storedBudgetText(next, current);
      expect(text).toBe(exact(next));
      current = { document: next, text };
    }
  });

  it("writes the whole text when a replaced entry's text is not found once", () => {
    // Two records with the same text: either could be the replaced one.
    const twin = entry(0);
    const twins = budget([entry(0), twin]);
    const replaced = { ...twins, transactions: [twins.transactions[0]!, entry(5)] };
    expect(storedBudgetText(replaced, { document: twins, text: exact(twins) })).toBe(exact(replaced));
  });

  it("ignores a known text that is no stored budget text", () => {
    const next = { ...base, transactions: [...list, entry(3)] };
    for (const text of ["", "{}", exact(base).replace('"version":1', '"version":2'), exact(base).slice(0, -1)]) {
      expect(storedBudgetText(next, { document: base, text })).toBe(exact(next));
    }
  });
});
