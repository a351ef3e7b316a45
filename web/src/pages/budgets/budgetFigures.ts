// What the Budgets page derives from the month's limit statuses: their order,
// the totals over the categories with a limit, and each line's texts.
import { subtractAmounts, sumAmounts } from "@core";
import type { BudgetStatus } from "@core";

/** Highest share of the limit first; without a limit last; ties keep category order. */
export function sortStatuses(statuses: readonly BudgetStatus[]): BudgetStatus[] {
  const key = (s: BudgetStatus) => s.fraction ?? -1;
  return [...statuses].sort((a, b) => key(b) - key(a));
}

export interface LimitTotals {
  /** How many statuses have a limit. */
  count: number;
  limit: number;
  spent: number;
  remaining: number;
}

export function limitTotals(statuses: readonly BudgetStatus[]): LimitTotals {
  const limited = statuses.filter((s) => s.limit !== null);
  const limit = sumAmounts(limited.map((s) => s.limit as number));
  const spent = sumAmounts(limited.map((s) => s.spent));
  return { count: limited.length, limit, spent, remaining: subtractAmounts(limit, spent) };
}

type Money = (amount: number) => string;

export function spendingLine(status: BudgetStatus, money: Money): string {
  const of = status.limit === null ? "· No limit" : `of ${money(status.limit)}`;
  return `${money(status.spent)} spent ${of}`;
}

/** "20.00 over" or "30.00 left", the amount without its sign; none without a limit. */
export function remainderText(status: BudgetStatus, money: Money): string | null {
  if (status.remaining === null) return null;
  return `${money(Math.abs(status.remaining))} ${status.remaining < 0 ? "over" : "left"}`;
}

/** The filled width of the progress track in percent. */
export function trackWidth(fraction: number): number {
  return 100 * Math.min(fraction, 1);
}

export function rolloverNote(status: BudgetStatus, money: Money): string {
  return `${money(status.category.budgetLimit ?? 0)} base · ${money(status.carry)} carried in`;
}
