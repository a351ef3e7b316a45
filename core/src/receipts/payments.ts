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

/** The payments of a receipt for both choices of the amount to record. */
export interface PaymentMatches {
  /** `matchPayments` of the draft. */
  matches: Transaction[];
  /**
   * With a prepaid card, `matchPayments` of the draft with `recordRemaining`
   * flipped (the payments of the other amount to record); else empty.
   */
  other: Transaction[];
}

function findPayments(budget: Pick<BudgetDocument, "transactions">, draft: ReceiptDraft, withOther: boolean): PaymentMatches {
  const found: PaymentMatches = { matches: [], other: [] };
  if (!isValidDate(draft.date) || draft.total.trim() === "") return found;
  let posted: number;
  let otherPosted: number | undefined;
  try {
    const totals = receiptTotals(draft);
    posted = totals.posted;
    if (withOther && draft.prepaid) otherPosted = draft.recordRemaining === true ? totals.total : totals.remaining;
  } catch {
    return found;
  }
  const window = receiptWindow(draft.date);
  for (const entry of budget.transactions) {
    if (entry.type !== "expense" || entry.refund || entry.receiptId || !inWindow(entry.date, window)) continue;
    const cents = entryCents(entry);
    if (cents === posted) found.matches.push(entry);
    if (otherPosted !== undefined && cents === otherPosted) found.other.push(entry);
  }
  return found;
}

/**
 * The expenses that may be the payment of this receipt: not refunds, not
 * from a receipt, of exactly the amount to be posted, and dated from 3 days
 * before to 7 days after the receipt, in the budget's order. Never fails: a
 * draft without a date or total, or with a bad amount, matches nothing.
 */
export function matchPayments(budget: Pick<BudgetDocument, "transactions">, draft: ReceiptDraft): Transaction[] {
  return findPayments(budget, draft, false).matches;
}

/**
 * The payments of the amount to record and, with a prepaid card, those of
 * the other choice, in one walk over the budget, so that the Receipts page
 * can warn that a payment matches the other amount.
 */
export function paymentMatches(budget: Pick<BudgetDocument, "transactions">, draft: ReceiptDraft): PaymentMatches {
  return findPayments(budget, draft, true);
}
