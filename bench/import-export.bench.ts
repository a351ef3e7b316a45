// Figures for the import and export formats at 50,000 transactions: writing
// and reading the JSON backup, writing and reading the transactions CSV, and a
// household import into an empty budget. Prints timings; never fails on a time.

import {
  backupText,
  dayToDate,
  emptyBudget,
  readBackup,
  readHouseholdCsv,
  readTransactionsCsv,
  writeTransactionsCsv,
  type BudgetDocument,
  type Transaction,
} from "@core";
import { seededRandom } from "./lib/generate";
import { sampleRuns } from "./lib/timing";

const count = 50_000;
const runs = 7;
const random = seededRandom(2024);
const budget = emptyBudget();
const expenseIds = budget.categories.filter((c) => c.type === "expense").map((c) => c.id);

const transactions: Transaction[] = [];
for (let i = 0; i < count; i += 1) {
  transactions.push({
    id: `tx-${i}`,
    date: dayToDate(19_700 + Math.floor(random() * 365)),
    type: "expense",
    amount: (Math.round(random() * 50_000) + 1) / 100,
    category: expenseIds[Math.floor(random() * expenseIds.length)]!,
    description: i % 7 === 0 ? `=Lunch, "team" ${i}` : `Purchase ${i}`,
    tags: i % 5 === 0 ? ["work", "food"] : undefined,
    merchant: i % 3 === 0 ? `Shop ${i % 400}` : undefined,
    isRecurring: false,
  } as Transaction);
}
const document: BudgetDocument = { ...budget, transactions };
const names = new Map(budget.categories.map((c) => [c.id, c.name]));

function report(label: string, times: number[], detail: string): void {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)]!;
  console.log(`${label}: median ${median.toFixed(1)} ms, best ${sorted[0]!.toFixed(1)} ms (${times.length} runs; ${detail})`);
}

const backup = sampleRuns(runs, () => backupText(document));
report("backup write", backup.times, `${(backup.result.length / 1_048_576).toFixed(1)} MB`);
const restored = sampleRuns(runs, () => readBackup(backup.result));
report("backup read", restored.times, `${restored.result.transactions.length} transactions`);

const csv = sampleRuns(runs, () => writeTransactionsCsv(transactions, names));
report("transactions CSV write", csv.times, `${(csv.result.length / 1_048_576).toFixed(1)} MB`);
const read = sampleRuns(runs, () => readTransactionsCsv(csv.result));
report("transactions CSV read", read.times, `${read.result.transactions.length} rows, ${read.result.skipped} errors`);

const household = [
  "Date,Merchant,Currency,Signed Amount,Treatment,Budget Category,Row Key,Person",
  ...transactions.map((t, i) => {
    const [y, m, d] = t.date.split("-");
    const treatment = i % 50 === 0 ? "review" : i % 20 === 0 ? "refund" : "spending";
    return `${Number(m)}/${Number(d)}/${y},${t.merchant ?? "Store"},USD,${i % 9 === 0 ? `(${t.amount})` : t.amount},${treatment},Group ${i % 40},row-${i},`;
  }),
].join("\r\n");

const times: number[] = [];
let last = "";
readHouseholdCsv(household, budget); // warm-up
for (let i = 0; i < runs; i += 1) {
  const start = performance.now();
  const result = readHouseholdCsv(household, budget);
  times.push(performance.now() - start);
  last = `${result.added} added, ${result.omitted} omitted, ${result.errors.length} errors`;
}
report("household import", times, last);
