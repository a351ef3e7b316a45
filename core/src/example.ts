// The example budget: six months of realistic entries, monthly limits and
// recurring schedules, built afresh from today's date each time it is opened.
// It lives in memory only; nothing of it is stored.

import { addMonths, monthEnd } from "./dates";
import { emptyBudget, type BudgetDocument, type EntryType, type RecurringTransaction, type Transaction } from "./records";

/** Monthly limits of seven expense categories; the others get none. */
export const exampleBudgetLimits: Readonly<Record<string, number>> = {
  "5": 1800,
  "6": 320,
  "7": 650,
  "8": 260,
  "9": 170,
  "10": 140,
  "11": 315,
};

export interface ExampleRow {
  day: number;
  type: EntryType;
  category: string;
  description: string;
  amount: number;
  /** Number of the monthly schedule that the row also becomes. */
  schedule?: number;
}

const row = (day: number, type: EntryType, category: string, description: string, amount: number, schedule?: number): ExampleRow =>
  schedule === undefined ? { day, type, category, description, amount } : { day, type, category, description, amount, schedule };

export const exampleBudgetRows: readonly ExampleRow[] = [
  row(1, "income", "1", "Studio payroll", 3324.5, 0),
  row(1, "expense", "5", "Apartment rent", 1650, 1),
  row(2, "expense", "7", "Corner coffee", 6.35),
  row(3, "expense", "6", "Transit pass", 97),
  row(3, "savings", "13", "Rainy day fund", 350),
  row(4, "expense", "7", "Cedar Street Market", 118.24),
  row(5, "expense", "8", "Fiber internet", 65, 2),
  row(6, "expense", "10", "Movie night", 28.5),
  row(7, "expense", "7", "Sunday brunch", 42.27),
  row(8, "expense", "9", "Pharmacy", 23.6),
  row(9, "expense", "11", "Desk lamp", 68.95),
  row(10, "expense", "8", "Power bill", 92.16),
  row(11, "expense", "7", "Cedar Street Market", 86.74),
  row(12, "income", "2", "Editorial work", 416),
  row(13, "expense", "6", "Bike repair", 53.18),
  row(14, "expense", "7", "Bento lunch", 18.9, 3),
  row(15, "income", "1", "Studio payroll", 3324.5, 4),
  row(15, "savings", "14", "Retirement contribution", 650),
  row(16, "expense", "10", "Music subscription", 11.99),
  row(17, "expense", "7", "Market Hall", 71.4),
  row(18, "expense", "11", "Running shoes", 114.26),
  row(19, "expense", "7", "Pine & Hearth", 58.32),
  row(20, "savings", "16", "Home deposit", 525),
  row(21, "expense", "6", "Car share", 36.45, 5),
  row(22, "expense", "7", "Corner coffee", 8.75),
  row(24, "expense", "8", "Phone plan", 48),
  row(25, "expense", "10", "Dance class", 32),
  row(26, "expense", "7", "Cedar Street Market", 129.24, 6),
  row(27, "expense", "9", "Dental visit", 89),
  row(28, "savings", "13", "Emergency reserve", 250),
];

/** Scale of everyday spending k months before today's month, from 0 to 5. */
const monthFactors = [1, 1.09, 0.82, 1.2, 0.93, 1.18];

function factorFor(entry: ExampleRow, monthsBack: number): number {
  if (entry.type !== "expense" || entry.category === "5" || entry.category === "8") return 1;
  return monthFactors[monthsBack]!;
}

const twoDigits = (day: number) => String(day).padStart(2, "0");

/** A new example budget as of today ("YYYY-MM-DD"); valid by construction. */
export function buildExampleBudget(today: string): BudgetDocument {
  const document = emptyBudget();
  for (const category of document.categories) {
    const limit = exampleBudgetLimits[category.id];
    if (limit !== undefined) category.budgetLimit = limit;
  }

  const thisMonth = today.slice(0, 7);
  const transactions: Transaction[] = [];
  for (let k = 5; k >= 0; k -= 1) {
    const month = addMonths(thisMonth, -k);
    for (const entry of exampleBudgetRows) {
      const date = `${month}-${twoDigits(entry.day)}`;
      if (date > today) continue;
      transactions.push({
        id: `sample-${transactions.length}`,
        type: entry.type,
        amount: Math.round(entry.amount * factorFor(entry, k) * 100) / 100,
        date,
        description: entry.description,
        category: entry.category,
        isRecurring: false,
        tags: entry.category === "7" ? ["food"] : [],
      });
    }
  }

  const schedules: RecurringTransaction[] = [];
  for (const entry of exampleBudgetRows) {
    if (entry.schedule === undefined) continue;
    const id = `example-rule-${entry.schedule}`;
    const day = `-${twoDigits(entry.day)}`;
    const thisMonthDate = `${thisMonth}${day}`;
    schedules.push({
      id,
      type: entry.type,
      category: entry.category,
      description: entry.description,
      amount: entry.amount,
      frequency: "monthly",
      startDate: `${addMonths(thisMonth, -5)}${day}`,
      lastGenerated: thisMonthDate <= today ? thisMonthDate : `${addMonths(thisMonth, -1)}${day}`,
    });
    for (const transaction of transactions) {
      if (transaction.description !== entry.description || !transaction.date.endsWith(day)) continue;
      transaction.recurringId = id;
      transaction.isRecurring = true;
      transaction.scheduledDate = transaction.date;
    }
  }

  const last = monthEnd(thisMonth);
  if (last > today) {
    transactions.push({
      id: "sample-end",
      date: last,
      type: "expense",
      amount: 35,
      category: "10",
      description: "Concert tickets",
      isRecurring: false,
    });
  }

  document.transactions = transactions;
  document.recurringTransactions = schedules;
  return document;
}
