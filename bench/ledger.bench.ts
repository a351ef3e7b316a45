// Figures for the full-ledger CSV on a generated budget of 50,000
// transactions, 500 schedules and 1,000 categories. Prints timings; never
// fails on a time.

import {
  entryTypes,
  normalizeBudget,
  readLedgerCsv,
  sha256Hex,
  writeLedgerCsv,
  type BudgetDocument,
  type RecurringTransaction,
  type Transaction,
} from "@core";
import { benchCategories, seededRandom } from "./lib/generate";
import { measure } from "./lib/timing";

const random = seededRandom(424242);

function generate(): BudgetDocument {
  // Every seventh name holds a comma, so that the writer quotes it.
  const categories = benchCategories(1000, (i) => (i % 7 === 0 ? `Category, ${i}` : `Category ${i}`), "pi-star");
  const transactions: Transaction[] = [];
  for (let i = 0; i < 50_000; i += 1) {
    const c = Math.floor(random() * 1000);
    const month = String(1 + (i % 12)).padStart(2, "0");
    const day = String(1 + (i % 28)).padStart(2, "0");
    transactions.push({
      id: `t-${i}`,
      date: `${2020 + (i % 6)}-${month}-${day}`,
      type: entryTypes[c % 3]!,
      amount: (Math.round(random() * 100_000) + 1) / 100,
      category: `cat-${c}`,
      description: i % 10 === 0 ? `=Lunch "with" friends, ${i}` : `Purchase number ${i}`,
      merchant: i % 3 === 0 ? "Corner Shop" : undefined,
      tags: i % 5 === 0 ? ["food", "weekly"] : undefined,
      isRecurring: false,
      ...(i % 100 === 0 ? { barcode: "12345670" } : {}),
    } as Transaction);
  }
  const recurringTransactions: RecurringTransaction[] = [];
  for (let i = 0; i < 500; i += 1) {
    const c = i % 1000;
    recurringTransactions.push({
      id: `s-${i}`,
      type: entryTypes[c % 3]!,
      amount: 10 + i,
      category: `cat-${c}`,
      description: `Schedule ${i}`,
      frequency: i % 2 === 0 ? "monthly" : "custom",
      startDate: "2024-01-01",
      ...(i % 2 === 1 ? { customFrequency: { type: "weekly", weekdays: [1, 3] } } : {}),
    } as RecurringTransaction);
  }
  return normalizeBudget({
    transactions,
    recurringTransactions,
    categories,
    settings: { currency: "USD", startOfWeek: 1, defaultCategories: false },
  });
}

const budget = generate();
const text = writeLedgerCsv(budget);
console.log(
  `ledger: ${budget.transactions.length} transactions, ${budget.recurringTransactions.length} schedules, ` +
    `${budget.categories.length} categories, ${(new TextEncoder().encode(text).length / 1_048_576).toFixed(2)} MB of CSV`,
);
measure("writeLedgerCsv", 7, () => writeLedgerCsv(budget));
measure("readLedgerCsv", 7, () => readLedgerCsv(text));
const start = performance.now();
await sha256Hex(text);
console.log(`sha256Hex of the text: ${(performance.now() - start).toFixed(1)} ms`);
