// Reading and posting one large receipt against a budget at the transaction
// limit. Prints figures; never fails on a time.

import {
  emptyBudget,
  type BudgetDocument,
  type Transaction,
  learnCategories,
  parseReceipt,
  receiptTotals,
  recordReceipt,
} from "@core";
import { measure as measureRuns } from "./lib/timing";

const merchants = ["Trader Lane", "Corner Market", "Costco", "Green Grocer", "Café Lumière", "Hardware Hub"];
const words = ["Oat milk", "Bananas", "Paper towels", "Boys jeans", "Tylenol", "Coffee beans", "Rice", "Soap", "Cheese", "Unleaded"];

function budgetOf(size: number): BudgetDocument {
  const budget = emptyBudget();
  const transactions: Transaction[] = [];
  for (let i = 0; i < size; i += 1) {
    const day = 1 + (i % 28);
    const month = 1 + (Math.floor(i / 28) % 12);
    const date = `2024-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
    const onReceipt = i % 2 === 0;
    const merchant = merchants[i % merchants.length]!;
    const text = `${words[i % words.length]} ${i % 997}`;
    transactions.push({
      id: `t-${i}`,
      amount: (100 + (i % 5000)) / 100,
      type: "expense",
      category: String(5 + (i % 8)),
      description: onReceipt ? `${merchant} · ${text}` : text,
      date,
      isRecurring: false,
      ...(onReceipt ? { merchant, receiptId: `r-${Math.floor(i / 20)}`, itemCode: String(1000 + (i % 4000)) } : {}),
    });
  }
  return { ...budget, transactions };
}

/** A receipt text of exactly `length` characters holding `items` item lines. */
function receiptText(items: number, length: number): string {
  const lines = ["Trader Lane", "123 Harbour Road, Springfield", "03/04/2025 12:30"];
  let cents = 0;
  for (let i = 0; i < items; i += 1) {
    const price = 100 + ((i * 37) % 5000);
    cents += price;
    const name = `${words[i % words.length]} ${"family pack ".repeat(i % 6)}${i % 997}`.trim();
    lines.push(`${1000 + (i % 4000)} ${name} ${(price / 100).toFixed(2)} F`);
  }
  const tax = Math.round(cents * 0.07);
  lines.push(`SUBTOTAL ${(cents / 100).toFixed(2)}`, `TAX ${(tax / 100).toFixed(2)}`, `TOTAL ${((cents + tax) / 100).toFixed(2)}`);
  lines.push(`VISA ${((cents + tax) / 100).toFixed(2)}`);
  let text = lines.join("\n");
  while (text.length < length) {
    const pad = `\nThank you for shopping with us, see you again soon`.slice(0, length - text.length);
    text += pad;
  }
  return text.slice(0, length);
}

const measure = (label: string, runs: number, work: () => unknown): void => measureRuns(label, runs, work, { worst: true });

const budget = budgetOf(50_000);
const text = receiptText(500, 60_000);
const draft = parseReceipt(text, budget);
const totals = receiptTotals(draft);
console.log(
  `receipt: ${text.length} characters, ${draft.lines.length} items, total ${draft.total}, difference ${totals.difference} cents; budget: ${budget.transactions.length} transactions`,
);
measure("parseReceipt (matcher build included)", 15, () => parseReceipt(text, budget));
measure("of which the matcher build (learnCategories)", 15, () => learnCategories(budget));
// Posting 500 entries into the full budget would pass the 50,000 limit, so
// the posting runs on a budget 500 entries short of it and ends at the limit.
const room = { ...budget, transactions: budget.transactions.slice(500) };
const posted = recordReceipt(room, draft);
console.log(`recordReceipt: ${posted.transactions.length - room.transactions.length} entries posted into ${room.transactions.length}, giving ${posted.transactions.length}`);
measure("recordReceipt of 500 lines", 10, () => recordReceipt(room, draft));
let refusal = "";
try {
  recordReceipt(budget, draft);
} catch (error) {
  refusal = (error as Error).message;
}
console.log(`recordReceipt into ${budget.transactions.length} transactions refuses: ${refusal}`);

// A hostile text: long lines without prices that would tempt a slow pattern.
const hostile = Array.from({ length: 58 }, () => `${"1,234 ".repeat(170)}x`).join("\n").slice(0, 60_000);
measure("parseReceipt of 60,000 characters of number runs", 10, () => parseReceipt(hostile, budget));

// Runs of unusual white space (vertical tabs, line separators) between a
// label and its text: cleaning collapses them, so the price pattern stays fast.
const spaced = Array.from({ length: 58 }, (_, i) => `Item ${i}${"\v\u2028".repeat(500)}x`).join("\n").slice(0, 60_000);
measure("parseReceipt of 60,000 characters of white-space runs", 10, () => parseReceipt(spaced, budget));
