// Figures for the budget model on a generated budget of 50,000 transactions,
// 500 schedules and 1,000 categories. Prints timings; never fails on a time.

import {
  addDays,
  dayToDate,
  emptyBudget,
  monthSummary,
  normalizeBudget,
  postDue,
  toDocument,
  type BudgetDocument,
  type RecurringTransaction,
  type Transaction,
} from "@core";
import { benchCategories, seededRandom } from "./lib/generate";
import { sampleRuns } from "./lib/timing";

const random = seededRandom(12345);

function generate(): unknown {
  const categories = benchCategories(1000, (i) => `Category ${i}`);
  const transactions: Transaction[] = [];
  const firstDay = -365 * 5 + 19_700; // about five years of history before mid-2024
  for (let i = 0; i < 50_000; i += 1) {
    const c = categories[Math.floor(random() * 1000)]!;
    transactions.push({
      id: `tx-${i}`,
      amount: (Math.round(random() * 50_000) + 1) / 100,
      type: c.type,
      category: c.id,
      description: `Entry ${i}`,
      date: dayToDate(firstDay + Math.floor(random() * 365 * 5)),
      isRecurring: false,
      ...(i % 10 === 0 ? { tags: ["bench", "tag"], merchant: "Shop" } : {}),
    });
  }
  const recurringTransactions: RecurringTransaction[] = [];
  for (let i = 0; i < 500; i += 1) {
    const c = categories[i * 2]!;
    recurringTransactions.push({
      id: `rule-${i}`,
      amount: 10 + (i % 90),
      type: c.type,
      category: c.id,
      description: `Rule ${i}`,
      startDate: "2020-01-01",
      lastGenerated: "2024-05-31",
      frequency: (["monthly", "weekly", "biweekly", "yearly", "daily"] as const)[i % 5],
      weekendAdjustment: (["previous", "next", "none"] as const)[i % 3],
    });
  }
  return { version: 1, transactions, recurringTransactions, categories, settings: { currency: "USD" } };
}

function time<T>(label: string, runs: number, work: () => T): T {
  const run = sampleRuns(runs, work);
  console.log(`${label.padEnd(58)} median ${run.median.toFixed(1).padStart(7)} ms   min ${run.best.toFixed(1).padStart(7)} ms   (${runs} runs)`);
  return run.result;
}

const raw = generate();
const budget = time("normalizeBudget (50,000 tx, 500 schedules, 1,000 categories)", 7, () => normalizeBudget(raw));
{
  // A broken last entry: every record passes the quick checks, then the full
  // rules run over the whole budget to word the first issue.
  const input = raw as { transactions: Transaction[] };
  const broken = { ...input, transactions: [...input.transactions.slice(0, -1), { ...input.transactions.at(-1)!, amount: 0 }] };
  time("normalizeBudget refusing a broken last entry", 5, () => {
    try {
      normalizeBudget(broken);
    } catch (error) {
      return (error as Error).message;
    }
    throw new Error("the broken budget was accepted");
  });
}
const text = time("toDocument + JSON.stringify", 7, () => JSON.stringify(toDocument(budget)));
console.log(`${"  stored text size".padEnd(58)} ${(text.length / 1_000_000).toFixed(2)} million characters`);
time("monthSummary of 2024-06 as of 2024-06-15", 15, () => monthSummary(budget, "2024-06", "2024-06-15"));

// Posting: a year of daily schedules, as many as fit under the 50,000 cap.
const daily = (count: number, start: string): BudgetDocument => ({
  ...emptyBudget(),
  transactions: budget.transactions.slice(0, 2_000),
  recurringTransactions: Array.from({ length: count }, (_, i) => ({
    id: `daily-${i}`,
    amount: 5,
    type: "expense" as const,
    category: "7",
    description: "Daily",
    startDate: start,
    frequency: "daily" as const,
    weekendAdjustment: (["previous", "next", "none"] as const)[i % 3],
  })),
});
const yearStart = "2024-01-01";
const yearEnd = addDays(yearStart, 364);
const posted = time("postDue: 130 daily schedules over a year (47,450 new)", 5, () => postDue(daily(130, yearStart), yearEnd));
console.log(`${"  entries after posting".padEnd(58)} ${posted.transactions.length}`);
const mixed = time("postDue: the 500 mixed schedules, June to December", 5, () => {
  const doc = { ...budget, transactions: budget.transactions.slice(0, 10_000) };
  return postDue(doc, "2024-12-31");
});
console.log(`${"  new entries".padEnd(58)} ${mixed.transactions.length - 10_000}`);
time("postDue: 150 yearly schedules, 1900-2199 day walk (45,000 new)", 3, () => {
  const rules = Array.from({ length: 150 }, (_, i) => ({
    id: `y-${i}`,
    amount: 1,
    type: "expense" as const,
    category: "7",
    description: "",
    startDate: dayToDate(-25_567 + i),
    frequency: "yearly" as const,
  }));
  return postDue({ ...emptyBudget(), recurringTransactions: rules }, "2199-12-31");
});
