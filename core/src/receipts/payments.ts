// Finding the bank or card payment of the same purchase among the budget's
// expenses, so that a receipt can split it into items instead of adding to
// it.

import { addDays, isValidDate } from "../dates";
import { toCents } from "../money";
import type { BudgetDocument, Transaction } from "../records";
import type { ReceiptDraft } from "./draft";
import { receiptTotals } from "./allocation";

/** The days around a receipt's date in which its payment may be booked. */
export interface DateWindow {
  from: string;
  to: string;
}

/** From 3 days before the receipt date to 7 days after, both included. */
export function receiptWindow(date: string): DateWindow {
  return { from: addDays(date, -3), to: addDays(date, 7) };
}

export function inWindow(date: string, window: DateWindow): boolean {
  return date >= window.from && date <= window.to;
}

/** An entry's amount in cents, or undefined when it holds no usable amount. */
export function entryCents(entry: Pick<Transaction, "amount">): number | undefined {
  try {
    return toCents(entry.amount);
  } catch {
    return undefined;
  }
}

/**
 * The expenses that may be the payment of this receipt: not refunds, not
 * from a receipt, of exactly the amount to be posted, and dated from 3 days
 * before to 7 days after the receipt, in the budget's order. Never fails: a
 * draft without a date or total, or with a bad amount, matches nothing.
 */
export function matchPayments(budget: Pick<BudgetDocument, "transactions">, draft: ReceiptDraft): Transaction[] {
  if (!isValidDate(draft.date) || draft.total.trim() === "") return [];
  let posted: number;
  try {
    posted = receiptTotals(draft).posted;
  } catch {
    return [];
  }
  const window = receiptWindow(draft.date);
  return budget.transactions.filter(
    (entry) =>
      entry.type === "expense" &&
      !entry.refund &&
      !entry.receiptId &&
      inWindow(entry.date, window) &&
      entryCents(entry) === posted,
  );
}
