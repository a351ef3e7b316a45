// The month figures: totals of a set of entries, spending per category, the
// state of each monthly limit with its rollover, and the summary of one month
// as of a day with its forecast and six-month trend. Every sum runs in
// integer cents, so results carry exactly two decimals. The page and the
// assistant server compute their figures with these same rules.

import { addDays, addMonths, calendarMonthIndex, isValidDate, isValidMonth, monthEnd } from "./dates";
import { fromCents, toCents } from "./money";
import type { BudgetDocument, Category, EntryType, Transaction } from "./records";
import { dueEntriesBetween } from "./recurrence";

/** What the figures read of an entry. */
export interface AmountEntry {
  amount: number;
  type: EntryType;
  refund?: boolean;
}

export interface Totals {
  income: number;
  expense: number;
  savings: number;
  net: number;
  available: number;
  /** Savings per income in percent with one decimal; null without income. */
  savingsRate: number | null;
}

export interface CategorySpending {
  id: string;
  name: string;
  amount: number;
}

export interface BudgetStatus {
  category: Category;
  spent: number;
  carry: number;
  limit: number | null;
  remaining: number | null;
  fraction: number | null;
}

export interface TrendPoint extends Totals {
  period: string;
}

export interface MonthSummary {
  month: string;
  asOf: string;
  rows: Transaction[];
  future: Transaction[];
  actual: Totals;
  forecast: Totals;
  breakdown: CategorySpending[];
  positiveSpending: number;
  budgets: BudgetStatus[];
  trend: TrendPoint[];
}

export const uncategorizedName = "Uncategorized";

/** The amount with its direction: a refund counts against spending. */
export function signedAmount(entry: AmountEntry): number {
  return entry.type === "expense" && entry.refund === true ? -entry.amount : entry.amount;
}

function signedCents(entry: AmountEntry): number {
  return toCents(signedAmount(entry));
}

export function totals(entries: Iterable<AmountEntry>): Totals {
  let income = 0;
  let expense = 0;
  let savings = 0;
  for (const entry of entries) {
    const cents = signedCents(entry);
    if (entry.type === "income") income += cents;
    else if (entry.type === "expense") expense += cents;
    else if (entry.type === "savings") savings += cents;
  }
  const net = income - expense;
  return {
    income: fromCents(income),
    expense: fromCents(expense),
    savings: fromCents(savings),
    net: fromCents(net),
    available: fromCents(net - savings),
    savingsRate: income > 0 ? Math.round((savings * 1000) / income) / 10 : null,
  };
}

// Made on first use: a collator loads the platform's locale data, which the
// page's start should not wait for.
let collator: Intl.Collator | undefined;

/** Spending per category of the expense entries, largest first, ties by name. */
export function spendingBreakdown(
  entries: Iterable<AmountEntry & { category: string }>,
  categories: readonly Category[],
): CategorySpending[] {
  const sums = new Map<string, number>();
  for (const entry of entries) {
    if (entry.type !== "expense") continue;
    sums.set(entry.category, (sums.get(entry.category) ?? 0) + signedCents(entry));
  }
  const names = new Map<string, string>();
  for (const category of categories) if (!names.has(category.id)) names.set(category.id, category.name);
  const rows = [...sums].map(([id, cents]) => ({ id, name: names.get(id) ?? uncategorizedName, cents }));
  // Array sorting is stable: rows equal in both keys keep first-appearance order.
  rows.sort((a, b) => b.cents - a.cents || (collator ??= new Intl.Collator("en-US")).compare(a.name, b.name));
  return rows.map(({ id, name, cents }) => ({ id, name, amount: fromCents(cents) }));
}

/** year × 12 + (month − 1) of a month "YYYY-MM" or a date "YYYY-MM-DD". */
export function monthIndex(text: string): number {
  return Number(text.slice(0, 4)) * 12 + Number(text.slice(5, 7)) - 1;
}

/**
 * The amount a rolling limit carries into the shown month: for every month
 * from the start up to the one before, limit plus carry minus that month's
 * spending. Overspending carries forward as a negative amount.
 */
export function rolloverCarry(
  limit: number,
  shown: number,
  start: number | null | undefined,
  spentIn: (month: number) => number,
): number {
  if (start === null || start === undefined) return 0;
  const limitCents = toCents(limit);
  let carry = 0;
  for (let m = start; m < shown; m += 1) carry = limitCents + carry - toCents(spentIn(m));
  return fromCents(carry);
}

/** Spending in cents per category and month index, and each category's first month with an expense. */
interface Spending {
  sums: Map<string, Map<number, number>>;
  first: Map<string, number>;
}

function spendingOf(transactions: Iterable<Transaction>): Spending {
  const spending: Spending = { sums: new Map(), first: new Map() };
  for (const entry of transactions) addSpending(spending, entry, monthIndex(entry.date));
  return spending;
}

function addSpending(spending: Spending, entry: Transaction, index: number): void {
  if (entry.type === "expense") {
    let months = spending.sums.get(entry.category);
    if (!months) {
      months = new Map();
      spending.sums.set(entry.category, months);
    }
    months.set(index, (months.get(index) ?? 0) + signedCents(entry));
    const first = spending.first.get(entry.category);
    if (first === undefined || index < first) spending.first.set(entry.category, index);
  }
}

/** One status per expense category, in document order, for a month. */
export function budgetStatuses(
  categories: readonly Category[],
  transactions: Iterable<Transaction>,
  month: string,
): BudgetStatus[] {
  const { sums, first } = spendingOf(transactions);
  return statusesOf(
    categories,
    monthIndex(month),
    (category, index) => sums.get(category)?.get(index) ?? 0,
    (category) => first.get(category),
  );
}

/**
 * The statuses of the month with index `shown`, given a category's spending
 * in cents in a month and the first month in which it has any spending.
 */
function statusesOf(
  categories: readonly Category[],
  shown: number,
  spentIn: (category: string, index: number) => number,
  firstMonth: (category: string) => number | undefined,
): BudgetStatus[] {
  const statuses: BudgetStatus[] = [];
  for (const category of categories) {
    if (category.type !== "expense") continue;
    const spentCents = (index: number) => spentIn(category.id, index);
    const start = category.rolloverFrom !== undefined ? monthIndex(category.rolloverFrom) : firstMonth(category.id);
    const budgetLimit = category.budgetLimit;
    const carry =
      category.rollover === true && budgetLimit !== undefined
        ? rolloverCarry(budgetLimit, shown, start, (index) => fromCents(spentCents(index)))
        : 0;
    const spent = fromCents(spentCents(shown));
    if (budgetLimit === undefined) {
      statuses.push({ category, spent, carry, limit: null, remaining: null, fraction: null });
      continue;
    }
    const limitCents = toCents(budgetLimit) + toCents(carry);
    const limit = fromCents(limitCents);
    const remaining = fromCents(limitCents - toCents(spent));
    const fraction = limit > 0 ? Math.max(0, spent / limit) : spent > 0 || limit < 0 ? 1 : 0;
    statuses.push({ category, spent, carry, limit, remaining, fraction });
  }
  return statuses;
}

/**
 * A document's transactions by month "YYYY-MM" (document order within each),
 * their expense spending per category and month, and each month's totals once
 * asked. Made once per transactions list, the list being replaced whole on
 * every change, so switching months or days reads only the months concerned.
 */
interface MonthsIndex {
  byMonth: Map<string, Transaction[]>;
  spending: Spending;
  totals: Map<string, Totals>;
}

// null: some entry's date is no calendar day, so months cannot be told from
// the first seven characters and the summary scans the list.
const monthsIndexes = new WeakMap<readonly Transaction[], MonthsIndex | null>();
// The list whose index was asked last. A save appends or replaces one entry,
// making a list that is this one but for that entry, whose index is then
// derived from this one's instead of built from every entry again.
let lastIndexed: WeakRef<readonly Transaction[]> | undefined;

function monthsIndex(transactions: readonly Transaction[]): MonthsIndex | null {
  let index = monthsIndexes.get(transactions);
  if (index === undefined) {
    const derived = derivedIndex(transactions);
    index = derived === undefined ? builtIndex(transactions) : derived;
    monthsIndexes.set(transactions, index);
  }
  if (index !== null && lastIndexed?.deref() !== transactions) lastIndexed = new WeakRef(transactions);
  return index;
}

/**
 * The index of a list that is the last indexed one with one entry appended or
 * one entry replaced, from that list's index, which stays as it was; undefined
 * when the list is no such list or the change needs a full build.
 */
function derivedIndex(transactions: readonly Transaction[]): MonthsIndex | null | undefined {
  const previous = lastIndexed?.deref();
  if (previous === undefined) return undefined;
  const base = monthsIndexes.get(previous);
  if (!base) return undefined;
  let at = previous.length;
  if (transactions.length === previous.length) {
    at = -1;
    for (let i = 0; i < previous.length; i++) {
      if (transactions[i] === previous[i]) continue;
      if (at >= 0) return undefined;
      at = i;
    }
    if (at < 0) return undefined;
  } else if (transactions.length === previous.length + 1) {
    for (let i = 0; i < previous.length; i++) if (transactions[i] !== previous[i]) return undefined;
  } else {
    return undefined;
  }
  const entry = transactions[at]!;
  if (!isValidDate(entry.date)) return null;
  const removed = at < previous.length ? previous[at]! : undefined;
  // The same record elsewhere in the list would make its place in a month ambiguous.
  if (removed !== undefined && transactions.includes(removed)) return undefined;

  const byMonth = new Map(base.byMonth);
  const totalsKept = new Map(base.totals);
  const sums = new Map(base.spending.sums);
  const spending: Spending = { sums, first: new Map(base.spending.first) };
  const ownSums = (category: string) => {
    const months = sums.get(category);
    if (months && months === base.spending.sums.get(category)) sums.set(category, new Map(months));
  };
  const month = entry.date.slice(0, 7);
  if (removed === undefined) {
    byMonth.set(month, [...(base.byMonth.get(month) ?? []), entry]);
  } else {
    // Months keep document order: the changed months are read again from the list.
    const oldMonth = removed.date.slice(0, 7);
    for (const changed of new Set([oldMonth, month])) {
      const list = transactions.filter((t) => t.date.startsWith(changed));
      if (list.length > 0) byMonth.set(changed, list);
      else byMonth.delete(changed);
      totalsKept.delete(changed);
    }
    if (removed.type === "expense") {
      const index = monthIndex(oldMonth);
      const alone = !byMonth.get(oldMonth)?.some((t) => t.type === "expense" && t.category === removed.category);
      // Its category's first month could move later: a full build finds where.
      if (alone && spending.first.get(removed.category) === index) return undefined;
      ownSums(removed.category);
      const months = sums.get(removed.category)!;
      months.set(index, months.get(index)! - signedCents(removed));
    }
  }
  totalsKept.delete(month);
  ownSums(entry.category);
  addSpending(spending, entry, monthIndex(month));
  return { byMonth, spending, totals: totalsKept };
}

function builtIndex(transactions: readonly Transaction[]): MonthsIndex | null {
  // Grouped by the month's number (year × 12 + month − 1, read from the
  // date's digits) as a list position: neither a slice nor a hash per entry.
  const slots: (Transaction[] | undefined)[] = new Array(monthCount);
  const order: number[] = [];
  for (const entry of transactions) {
    const at = calendarMonthIndex(entry.date);
    if (at < 0) return null;
    const slot = at - firstMonthIndex;
    const list = slots[slot];
    if (list) list.push(entry);
    else {
      slots[slot] = [entry];
      order.push(slot);
    }
  }
  const byMonth = new Map<string, Transaction[]>();
  // Spending month by month: one month index per month, not per entry.
  const spending: Spending = { sums: new Map(), first: new Map() };
  for (const slot of order) {
    const list = slots[slot]!;
    byMonth.set(list[0]!.date.slice(0, 7), list);
    for (const entry of list) addSpending(spending, entry, slot + firstMonthIndex);
  }
  return { byMonth, spending, totals: new Map() };
}

// The month number of January 1900, the first month a valid date can fall
// in, and the number of months up to December 2199.
const firstMonthIndex = 1900 * 12;
const monthCount = 300 * 12;

function monthTotals(index: MonthsIndex, month: string): Totals {
  let result = index.totals.get(month);
  if (result === undefined) {
    result = totals(index.byMonth.get(month) ?? []);
    index.totals.set(month, result);
  }
  return result;
}

const byDateAscending = (a: Transaction, b: Transaction) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0);

/**
 * The transactions dated after `after` up to `through` (both calendar days),
 * in document order within each month and month by month: sorted by date,
 * stably, the list is the same as from a scan of every entry. Reads only the
 * months concerned when the months index of the list can be had.
 */
export function transactionsBetween(transactions: readonly Transaction[], after: string, through: string): Transaction[] {
  const index = isValidDate(after) && isValidDate(through) ? monthsIndex(transactions) : null;
  if (index === null) return transactions.filter((t) => t.date > after && t.date <= through);
  const found: Transaction[] = [];
  const last = through.slice(0, 7);
  for (let month = after.slice(0, 7); month <= last; month = addMonths(month, 1)) {
    for (const entry of index.byMonth.get(month) ?? []) if (entry.date > after && entry.date <= through) found.push(entry);
  }
  return found;
}

/** The summary of a month as of a day: posted rows, what is still to come, figures and trend. */
export function monthSummary(document: BudgetDocument, month: string, asOf: string): MonthSummary {
  const index = isValidMonth(month) && isValidDate(asOf) ? monthsIndex(document.transactions) : null;
  return index === null ? scannedSummary(document, month, asOf) : indexedSummary(document, index, month, asOf);
}

/**
 * The summary from the months index. With calendar days throughout, an entry
 * is in a month exactly when its first seven characters are the month, and
 * posted (dated on or before `asOf`) exactly when its month is before the
 * month of `asOf`, or is that month and its date is not after `asOf`.
 */
function indexedSummary(document: BudgetDocument, index: MonthsIndex, month: string, asOf: string): MonthSummary {
  const asOfMonth = asOf.slice(0, 7);
  const asOfIndex = monthIndex(asOf);
  const current = index.byMonth.get(asOfMonth) ?? [];
  const currentPosted = current.filter((entry) => entry.date <= asOf);
  const inMonth = index.byMonth.get(month) ?? [];
  let rows: Transaction[];
  let laterStored: Transaction[];
  if (month < asOfMonth) {
    rows = inMonth.slice();
    laterStored = [];
  } else if (month > asOfMonth) {
    rows = [];
    laterStored = inMonth;
  } else {
    rows = currentPosted.slice();
    laterStored = current.filter((entry) => entry.date > asOf);
  }
  // Posted spending of the month of `asOf`; earlier months count whole, later ones not at all.
  const currentSpending = spendingOf(currentPosted);
  const all = index.spending;
  const budgets = statusesOf(
    document.categories,
    monthIndex(month),
    (category, m) =>
      m < asOfIndex
        ? (all.sums.get(category)?.get(m) ?? 0)
        : m === asOfIndex
          ? (currentSpending.sums.get(category)?.get(m) ?? 0)
          : 0,
    (category) => {
      const first = all.first.get(category);
      return first !== undefined && first < asOfIndex ? first : currentSpending.first.get(category);
    },
  );
  const trend = Array.from({ length: 6 }, (_, k) => {
    const period = addMonths(month, k - 5);
    const figures = period < asOfMonth ? monthTotals(index, period) : totals(period === asOfMonth ? currentPosted : []);
    return { period, ...figures };
  });
  return finishSummary(document, month, asOf, rows, laterStored, budgets, trend);
}

/** The summary by passes over every entry, for documents whose dates are not all calendar days. */
function scannedSummary(document: BudgetDocument, month: string, asOf: string): MonthSummary {
  const first = `${month}-01`;
  const last = monthEnd(month);
  const firstPeriod = addMonths(month, -5);
  const periods = Array.from({ length: 6 }, (_, k) => addMonths(month, k - 5));
  const byPeriod = new Map<string, Transaction[]>(periods.map((period) => [period, []]));

  const posted: Transaction[] = [];
  const rows: Transaction[] = [];
  const laterStored: Transaction[] = [];
  for (const entry of document.transactions) {
    const date = entry.date;
    const inMonth = date >= first && date <= last;
    if (date <= asOf) {
      posted.push(entry);
      if (inMonth) rows.push(entry);
      if (date >= firstPeriod && date[7] === "-") byPeriod.get(date.slice(0, 7))?.push(entry);
    } else if (inMonth) {
      laterStored.push(entry);
    }
  }
  const trend = periods.map((period) => ({ period, ...totals(byPeriod.get(period)!) }));
  return finishSummary(document, month, asOf, rows, laterStored, budgetStatuses(document.categories, posted, month), trend);
}

function finishSummary(
  document: BudgetDocument,
  month: string,
  asOf: string,
  rows: Transaction[],
  laterStored: readonly Transaction[],
  budgets: BudgetStatus[],
  trend: TrendPoint[],
): MonthSummary {
  // Newest first; stable, so one date keeps document order.
  rows.sort((a, b) => byDateAscending(b, a));
  const first = `${month}-01`;
  const last = monthEnd(month);
  const startDay = first > asOf ? first : addDays(asOf, 1);
  const due = startDay > last ? [] : dueEntriesBetween(document.recurringTransactions, startDay, last);
  const future = [...laterStored, ...due].sort(byDateAscending);

  const breakdown = spendingBreakdown(rows, document.categories);
  let positiveCents = 0;
  for (const row of breakdown) if (row.amount > 0) positiveCents += toCents(row.amount);

  return {
    month,
    asOf,
    rows,
    future,
    actual: totals(rows),
    forecast: totals([...rows, ...future]),
    breakdown,
    positiveSpending: fromCents(positiveCents),
    budgets,
    trend,
  };
}
