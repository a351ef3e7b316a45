// What the overview page derives from the budget: the upcoming list, the
// shares of the spending breakdown, the trend bars and the signed amounts.
import { toCents, addDays, dueEntriesBetween, transactionsBetween } from "@core";
import type { RecurringTransaction, Transaction } from "@core";

/** The typographic minus sign used before spending amounts. */
export const minusSign = "\u2212";

type Signed = Pick<Transaction, "type"> & { refund?: boolean };

/**
 * Sign of an amount in the upcoming list: "+" for income and refunds, "−" for
 * everything else, savings included.
 */
export function upcomingSign(entry: Signed): string {
  return entry.type === "income" || entry.refund ? "+" : minusSign;
}

/** Sign of an amount in a transaction row: savings carry none. */
export function rowSign(entry: Signed): string {
  if (entry.type === "income" || entry.refund) return "+";
  return entry.type === "savings" ? "" : minusSign;
}

/**
 * The next four entries after today for the "Next 31 days" list: stored
 * entries dated after today up to 31 days ahead (stored order), then the
 * schedules' due occurrences of the same window, sorted by date with ties
 * keeping that order.
 */
export function upcomingEntries(
  transactions: readonly Transaction[],
  schedules: readonly RecurringTransaction[],
  today: string,
  limit = 4,
): Transaction[] {
  const horizon = addDays(today, 31);
  // Month by month from the months index; the date sort below restores one order.
  const list = transactionsBetween(transactions, today, horizon);
  list.push(...dueEntriesBetween([...schedules], addDays(today, 1), horizon));
  // Array.prototype.sort is stable, so equal dates keep the order above.
  list.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  return list.slice(0, limit);
}

/**
 * A breakdown row's share text: "Credit" below zero, otherwise the share of
 * the positive spending in whole percent, halves rounded up. Worked out in
 * integer cents so that no floating error tips a half.
 */
export function shareText(amount: number, positiveSpending: number): string {
  const cents = toCents(amount);
  if (cents < 0) return "Credit";
  const total = BigInt(toCents(positiveSpending) || 100);
  const percent = (BigInt(cents) * 200n + total) / (2n * total);
  return `${percent}%`;
}

/** Width weight of a band segment: rows at or below zero take none. */
export function segmentWeight(amount: number): number {
  return Math.max(0, amount);
}

/** Largest monthly spending of the trend, and at least 1. */
export function trendMaximum(points: readonly { expense: number }[]): number {
  return points.reduce((m, p) => Math.max(m, p.expense), 1);
}

/** Height of a trend bar in percent of its button: a 2% stub at the least. */
export function trendBarHeight(expense: number, maximum: number): number {
  return Math.max(2, (expense / maximum) * 76);
}

export type EntryIcon =
  | "piggy" | "bank" | "buildings" | "wallet" | "house" | "car" | "basket"
  | "lightning" | "firstAid" | "music" | "bag" | "bicycle" | "tag";

const iconsByCategory: Record<string, EntryIcon> = {
  "1": "bank",
  "2": "buildings",
  "3": "wallet",
  "5": "house",
  "6": "car",
  "7": "basket",
  "8": "lightning",
  "9": "firstAid",
  "10": "music",
  "11": "bag",
  "12": "bicycle",
};

/**
 * The emblem of a transaction row: a piggy bank for savings, otherwise the
 * icon of the default category it carries, a tag for any other category.
 */
export function entryIcon(entry: Pick<Transaction, "type" | "category">): EntryIcon {
  if (entry.type === "savings") return "piggy";
  return Object.hasOwn(iconsByCategory, entry.category) ? iconsByCategory[entry.category] : "tag";
}
