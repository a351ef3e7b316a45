// The recurrence engine: turns schedules into dated occurrences, shifts
// weekend occurrences when asked, and posts due entries into the ledger
// exactly once, with each schedule's `lastGenerated` as its posting cursor.
//
// Walks run on day numbers with plain arithmetic; the calendar fields of the
// walked day are advanced incrementally, so a walk over 300 years costs no
// date object and no time zone lookup per day.

import {
  addDays,
  dayNumber,
  dayToDate,
  daysInMonth,
  dayToCivil,
  maxDate,
  maxDayNumber,
  minDayNumber,
  todayIso,
  weekdayOf,
} from "./dates";
import type { BudgetDocument, RecurringTransaction, Transaction, WeekendAdjustment } from "./records";
import { maxTransactions } from "./limits";

/** One due date of a schedule: before and after the weekend shift. */
export interface Occurrence {
  scheduled: string;
  date: string;
  rule: RecurringTransaction;
}

export const tooManyEntriesMessage = "Too many recurring entries. Use a later first date.";

/** Window of `nextOccurrence`: longer than the longest interval and any monthly or yearly gap. */
const nextWindowDays = 3661;

/** Moves a Saturday or Sunday to the Friday before or the Monday after. */
export function shiftForWeekend(day: number, adjustment: WeekendAdjustment | undefined): number {
  if (adjustment !== "previous" && adjustment !== "next") return day;
  const weekday = weekdayOf(day);
  if (weekday === 6) return adjustment === "previous" ? day - 1 : day + 2;
  if (weekday === 0) return adjustment === "previous" ? day - 2 : day + 1;
  return day;
}

/** Fields of a walked day that the rules read. */
interface DayFields {
  month: number;
  dayOfMonth: number;
  monthLength: number;
  weekday: number;
}

/** The day test of a schedule, given the walked day's fields and its distance from the start. */
type DayTest = (fields: DayFields, sinceStart: number) => boolean;

function dayTest(rule: RecurringTransaction, startDay: number): DayTest {
  switch (rule.frequency) {
    case "daily":
      return () => true;
    case "weekly":
      return (_f, d) => d % 7 === 0;
    case "biweekly":
      return (_f, d) => d % 14 === 0;
    case "monthly": {
      const startDom = dayToCivil(startDay).day;
      return (f) => f.dayOfMonth === Math.min(startDom, f.monthLength);
    }
    case "yearly": {
      const start = dayToCivil(startDay);
      return (f) => f.month === start.month && f.dayOfMonth === Math.min(start.day, f.monthLength);
    }
    case "custom": {
      const custom = rule.customFrequency;
      if (custom === undefined) return () => false;
      if (custom.type === "weekly") {
        const days = new Set(custom.weekdays);
        return (f) => days.has(f.weekday);
      }
      if (custom.type === "monthly") {
        const days = new Set(custom.monthDays);
        const last = days.has(-1);
        return (f) => days.has(f.dayOfMonth) || (last && f.dayOfMonth === f.monthLength);
      }
      const interval = custom.intervalDays;
      return (_f, d) => interval !== 0 && d % interval === 0;
    }
    default:
      return () => false;
  }
}

/** Whether the schedule falls on a day (its rhythm only: no bounds, pause or shift). */
export function occursOn(rule: RecurringTransaction, day: number, startDay: number): boolean {
  const { month, day: dayOfMonth, year } = dayToCivil(day);
  const fields = { month, dayOfMonth, monthLength: daysInMonth(year, month), weekday: weekdayOf(day) };
  return dayTest(rule, startDay)(fields, day - startDay);
}

/** A fixed step between occurrences, for rhythms that have one. */
function fixedStep(rule: RecurringTransaction): number | undefined {
  switch (rule.frequency) {
    case "daily":
      return 1;
    case "weekly":
      return 7;
    case "biweekly":
      return 14;
    case "custom":
      return rule.customFrequency?.type === "interval" && rule.customFrequency.intervalDays > 0
        ? rule.customFrequency.intervalDays
        : undefined;
    default:
      return undefined;
  }
}

/**
 * The occurrences of a schedule up to `until` (after the weekend shift),
 * from `from` when given, in ascending order of their scheduled dates.
 * Produced lazily: a caller that needs the first one stops the walk there.
 */
export function* occurrences(rule: RecurringTransaction, until: string, from?: string): Generator<Occurrence> {
  if (rule.paused === true) return;
  const startDay = dayNumber(rule.startDate);
  const untilDay = dayNumber(until);
  const endDay = dayNumber(rule.endDate ?? maxDate);
  const lastDay = Math.min(endDay, untilDay + 2);
  let firstDay = startDay;
  if (rule.lastGenerated !== undefined) firstDay = Math.max(firstDay, dayNumber(rule.lastGenerated) + 1);
  const fromDay = from === undefined ? undefined : dayNumber(from);
  if (fromDay !== undefined) firstDay = Math.max(firstDay, fromDay - 2);
  if (firstDay > lastDay) return;

  const adjustment = rule.weekendAdjustment;
  // The shifted day of a matching day, or `skip`; a shift past `until` ends
  // the walk, since a shift never puts a later day before an earlier one.
  const skip = -Infinity;
  const end = Infinity;
  const place = (day: number): number => {
    const shifted = shiftForWeekend(day, adjustment);
    if (shifted > untilDay) return end;
    if (shifted < minDayNumber || shifted > maxDayNumber) return skip;
    if (fromDay !== undefined && shifted < fromDay) return skip;
    return shifted;
  };
  const occurrence = (day: number, shifted: number): Occurrence => {
    const scheduled = dayToDate(day);
    return { scheduled, date: shifted === day ? scheduled : dayToDate(shifted), rule };
  };

  const step = fixedStep(rule);
  if (step !== undefined) {
    const offset = (firstDay - startDay) % step;
    for (let day = offset === 0 ? firstDay : firstDay + step - offset; day <= lastDay; day += step) {
      const shifted = place(day);
      if (shifted === end) return;
      if (shifted !== skip) yield occurrence(day, shifted);
    }
    return;
  }

  const test = dayTest(rule, startDay);
  const civil = dayToCivil(firstDay);
  let year = civil.year;
  const fields: DayFields = {
    month: civil.month,
    dayOfMonth: civil.day,
    monthLength: daysInMonth(civil.year, civil.month),
    weekday: weekdayOf(firstDay),
  };
  for (let day = firstDay; day <= lastDay; day += 1) {
    if (test(fields, day - startDay)) {
      const shifted = place(day);
      if (shifted === end) return;
      if (shifted !== skip) yield occurrence(day, shifted);
    }
    fields.weekday = fields.weekday === 6 ? 0 : fields.weekday + 1;
    if (fields.dayOfMonth < fields.monthLength) {
      fields.dayOfMonth += 1;
    } else {
      fields.dayOfMonth = 1;
      if (fields.month === 12) {
        fields.month = 1;
        year += 1;
      } else {
        fields.month += 1;
      }
      fields.monthLength = daysInMonth(year, fields.month);
    }
  }
}

/** The first occurrence on or after a day (today by default), or undefined. */
export function nextOccurrence(rule: RecurringTransaction, day: string = todayIso()): Occurrence | undefined {
  const later = rule.startDate > day ? rule.startDate : day;
  for (const occurrence of occurrences(rule, addDays(later, nextWindowDays), day)) return occurrence;
  return undefined;
}

/**
 * The cursor for a schedule resumed on a day: the latest scheduled date whose
 * shifted date is on or before the day, never earlier than the current cursor.
 */
export function resumeDate(rule: RecurringTransaction, day: string): string {
  const dayNum = dayNumber(day);
  const weekday = weekdayOf(dayNum);
  let candidate = dayNum;
  if (rule.weekendAdjustment === "previous" && (weekday === 5 || weekday === 6)) candidate = dayNum + 7 - weekday;
  if (rule.weekendAdjustment === "next" && (weekday === 6 || weekday === 0)) candidate = dayNum - (weekday === 6 ? 1 : 2);
  const candidateDate = dayToDate(candidate);
  return rule.lastGenerated !== undefined && rule.lastGenerated > candidateDate ? rule.lastGenerated : candidateDate;
}

/** The transaction posted for an occurrence. */
export function dueEntry(occurrence: Occurrence): Transaction {
  const rule = occurrence.rule;
  return {
    id: `due:${rule.id}:${occurrence.scheduled}`,
    date: occurrence.date,
    type: rule.type,
    amount: Math.abs(rule.amount),
    category: rule.category,
    description: rule.description,
    isRecurring: true,
    recurringId: rule.id,
    scheduledDate: occurrence.scheduled,
  };
}

/** What falls due between two days (both included), sorted by date. */
export function dueEntriesBetween(rules: readonly RecurringTransaction[], from: string, until: string): Transaction[] {
  if (from > until) return [];
  const entries: Transaction[] = [];
  for (const rule of rules) {
    for (const occurrence of occurrences(rule, until, from)) entries.push(dueEntry(occurrence));
  }
  // Array sorting is stable: one date keeps schedule order, then occurrence order.
  return entries.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

const weekdayNames = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const frequencyNames: Record<RecurringTransaction["frequency"], string> = {
  daily: "Daily",
  weekly: "Weekly",
  biweekly: "Every 2 weeks",
  monthly: "Monthly",
  yearly: "Yearly",
  custom: "Custom",
};

/** The display name of a schedule's rhythm. */
export function frequencyLabel(rule: RecurringTransaction): string {
  const custom = rule.customFrequency;
  if (rule.frequency === "custom" && custom !== undefined) {
    if (custom.type === "interval") return `Every ${custom.intervalDays} days`;
    if (custom.type === "weekly") return custom.weekdays.map((day) => weekdayNames[day] ?? String(day)).join(", ");
    return `Monthly \u00b7 ${custom.monthDays.map((day) => (day === -1 ? "last day" : String(day))).join(", ")}`;
  }
  return frequencyNames[rule.frequency] ?? "Custom";
}

const scheduleFieldOrder: ReadonlyArray<keyof RecurringTransaction> = [
  "id",
  "amount",
  "type",
  "category",
  "description",
  "startDate",
  "endDate",
  "lastGenerated",
  "paused",
  "frequency",
  "weekendAdjustment",
  "customFrequency",
];

/** A copy of a schedule with a new cursor, its fields kept in record order. */
function withCursor(rule: RecurringTransaction, cursor: string): RecurringTransaction {
  if ("lastGenerated" in rule) return { ...rule, lastGenerated: cursor };
  const copy: Record<string, unknown> = {};
  for (const key of scheduleFieldOrder) {
    if (key === "lastGenerated") copy[key] = cursor;
    else if (key in rule) copy[key] = rule[key];
  }
  // Anything a caller added beyond the record's fields is kept as it was.
  for (const key of Object.keys(rule)) if (!(key in copy)) copy[key] = (rule as unknown as Record<string, unknown>)[key];
  return copy as unknown as RecurringTransaction;
}

/**
 * Posts every due occurrence up to `until` that is not yet in the ledger and
 * moves each schedule's cursor to the last scheduled date walked. The given
 * document is never changed; lists that nothing touched are passed through,
 * and a schedule whose cursor did not move stays the very same record.
 */
export function postDue(document: BudgetDocument, until: string): BudgetDocument {
  // The id set over every entry is built only once some occurrence is due:
  // a budget whose schedules are posted through `until` costs no pass over it.
  let known: Set<string> | undefined;
  const ids = (): Set<string> => {
    if (known === undefined) {
      known = new Set<string>();
      for (const entry of document.transactions) known.add(entry.id);
    }
    return known;
  };
  const posted: Transaction[] = [];
  let changedRules = false;
  const rules = document.recurringTransactions.map((rule) => {
    let cursor = rule.lastGenerated;
    for (const occurrence of occurrences(rule, until)) {
      const entry = dueEntry(occurrence);
      if (!ids().has(entry.id)) {
        if (document.transactions.length + posted.length >= maxTransactions) throw new Error(tooManyEntriesMessage);
        posted.push(entry);
        ids().add(entry.id);
      }
      cursor = occurrence.scheduled;
    }
    if (cursor === rule.lastGenerated) return rule;
    changedRules = true;
    return withCursor(rule, cursor!);
  });
  return {
    ...document,
    transactions: posted.length === 0 ? document.transactions : [...document.transactions, ...posted],
    recurringTransactions: changedRules ? rules : document.recurringTransactions,
  };
}
