// What the Recurring page derives from the schedules: rows in the order they
// next fall due, the next 30 days' planned entries, and each row's texts.
import { addDays, dueEntriesBetween, formatDateLabel, frequencyLabel, nextOccurrence, resumeDate } from "@core";
import type { RecurringTransaction, Transaction } from "@core";

export interface ScheduleRow {
  rule: RecurringTransaction;
  /** The posting date of the next occurrence from today, if any. */
  next?: string;
}

/** Schedules by next posting date; rows without one last, ties in document order. */
export function scheduleRows(rules: readonly RecurringTransaction[], today: string): ScheduleRow[] {
  const rows = rules.map((rule) => ({ rule, next: nextOccurrence(rule, today)?.date }));
  const key = (row: ScheduleRow) => row.next ?? "z";
  // Array sort is stable: equal keys keep document order.
  return rows.sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
}

/** What the schedules post from tomorrow to 30 days ahead, both included. */
export function plannedEntries(rules: readonly RecurringTransaction[], today: string): Transaction[] {
  return dueEntriesBetween(rules, addDays(today, 1), addDays(today, 30));
}

export function scheduleTitle(rule: RecurringTransaction, categoryName: string): string {
  return rule.description || categoryName;
}

export function scheduleSubtitle(rule: RecurringTransaction, categoryName: string): string {
  const weekend =
    rule.weekendAdjustment === "previous" ? " · Weekends on Fri" : rule.weekendAdjustment === "next" ? " · Weekends on Mon" : "";
  return `${categoryName} · ${frequencyLabel(rule)}${weekend}`;
}

export function scheduleDateText(row: ScheduleRow): string {
  if (row.rule.paused) return "Paused";
  return row.next ? formatDateLabel(row.next, true) : "Ended";
}

/** The change of the row's pause button: pause, or resume from tomorrow. */
export function pauseChange(rule: RecurringTransaction, today: string): Partial<RecurringTransaction> {
  return rule.paused ? { paused: false, lastGenerated: resumeDate(rule, today) } : { paused: true };
}
