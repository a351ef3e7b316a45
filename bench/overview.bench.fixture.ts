// Fixture of the overview benchmark: a budget of 49,999 transactions spread
// over the six years up to `today`'s month (some of this month's entries lie
// after today), with a few monthly schedules already posted through today, in
// its stored form: the text the page itself writes for that budget (records
// checked into their stored shape and member order). One save in the
// benchmark takes it to 50,000.
import { addMonths, emptyBudget, normalizeBudget, toDocument } from "@core";
import type { RecurringTransaction, Transaction } from "@core";

const payees = ["Cedar Street Market", "Corner coffee", "Transit pass", "Pine & Hearth", "Power bill", "Market Hall"];
const expenseCategories = ["5", "6", "7", "8", "9", "10", "11", "12"];

export function overviewBenchBudget(count: number, today: string): string {
  const transactions: Transaction[] = [];
  const thisMonth = today.slice(0, 7);
  for (let i = 0; i < count; i++) {
    const day = String(((i * 7) % 28) + 1).padStart(2, "0");
    const date = `${addMonths(thisMonth, -((i >> 3) % 72))}-${day}`;
    const kind = i % 20;
    const entry: Transaction =
      kind === 0
        ? { id: `b${i}`, amount: 2400 + (i % 50), type: "income", category: "1", description: "Payroll", date, isRecurring: false }
        : kind === 1
          ? { id: `b${i}`, amount: 75, type: "savings", category: "13", description: "", date, isRecurring: false }
          : {
              id: `b${i}`,
              amount: (((i * 7919) % 20000) + 1) / 100,
              type: "expense",
              category: expenseCategories[i % expenseCategories.length],
              description: `${payees[i % payees.length]} ${i % 97}`,
              date,
              isRecurring: false,
            };
    if (kind === 7) entry.refund = true;
    if (i % 5 === 0) entry.tags = ["household"];
    transactions.push(entry);
  }
  const schedule = (id: string, category: string, day: string, amount: number): RecurringTransaction => ({
    id,
    amount,
    type: "expense",
    category,
    description: `Schedule ${id}`,
    startDate: `${addMonths(thisMonth, -2)}-${day}`,
    lastGenerated: today,
    frequency: "monthly",
  });
  const recurringTransactions = [
    schedule("rent", "5", "28", 1450),
    schedule("power", "8", "18", 92.5),
    schedule("gym", "10", "21", 35),
  ];
  return JSON.stringify(toDocument(normalizeBudget({ ...emptyBudget(), transactions, recurringTransactions })));
}
