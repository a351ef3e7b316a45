// The schedule form's rules: starting values, the candidate schedule built
// from the controls, the preview of what posts now and what falls due next,
// and the sentences of a failed save.
import {
  parseAmount,
  addDays,
  formatDateLabel,
  nextOccurrence,
  occurrences,
  plural,
  recurringTransactionSchema,
} from "@core";
import type { EntryType, RecurringTransaction, Transaction } from "@core";

export type Frequency = RecurringTransaction["frequency"];
export type Weekend = "none" | "previous" | "next";
export type CustomKind = "weekly" | "monthly" | "interval";

export interface RecurringFormProps {
  rule?: RecurringTransaction;
  from?: Transaction;
}

export interface RecurringFormState {
  description: string;
  type: EntryType;
  amountText: string;
  category: string;
  frequency: Frequency;
  customKind: CustomKind;
  weekdays: number[];
  monthDaysText: string;
  /** As the number field gives it: a number, or "" while empty. */
  intervalDays: number | string;
  startDate: string;
  endDate: string;
  weekendAdjustment: Weekend;
}

export const scheduleCheckMessage =
  "Check dates, category and selected days. The end must be on or after the start.";

export function initialRecurringState(
  props: RecurringFormProps,
  today: string,
  categoryIdsOf: (type: EntryType) => string[],
): RecurringFormState {
  const { rule, from } = props;
  const source = rule ?? from;
  const type: EntryType = source?.type ?? "expense";
  const custom = rule?.customFrequency;
  return {
    description: source?.description ?? "",
    type,
    amountText: source ? source.amount.toFixed(2) : "",
    category: source?.category ?? categoryIdsOf(type)[0] ?? "",
    frequency: rule?.frequency ?? "monthly",
    customKind: custom?.type ?? "weekly",
    weekdays: custom?.type === "weekly" ? [...custom.weekdays] : [1],
    monthDaysText: custom?.type === "monthly" ? custom.monthDays.join(", ") : "1, 15",
    intervalDays: custom?.type === "interval" ? custom.intervalDays : 10,
    startDate: rule?.startDate ?? from?.date ?? today,
    endDate: rule?.endDate ?? "",
    weekendAdjustment: rule?.weekendAdjustment ?? "none",
  };
}

/**
 * Reads the month-days text: split at commas, spaces around each piece
 * ignored, an empty piece as 0, anything else not numeric as NaN; repeats
 * dropped, each value keeping its first place.
 */
export function parseMonthDays(text: string): number[] {
  const seen: number[] = [];
  for (const piece of text.split(",")) {
    const trimmed = piece.trim();
    const value = trimmed === "" ? 0 : Number(trimmed);
    if (!seen.some((v) => Object.is(v, value))) seen.push(value);
  }
  return seen;
}

/** Ticks or unticks a weekday; ticked days keep the order they were ticked in. */
export function toggleWeekday(days: readonly number[], day: number, on: boolean): number[] {
  const rest = days.filter((d) => d !== day);
  return on ? [...rest, day] : rest;
}

/** True when the form starts from a transaction dated on the first date. */
export function fromCountsAsFirst(props: RecurringFormProps, state: RecurringFormState): boolean {
  return !props.rule && !!props.from && state.startDate === props.from.date;
}

/**
 * The schedule the controls describe, for a given amount, or null when it
 * breaks the schedule rules. Absent fields are kept as undefined keys so an
 * update overlay clears them from the stored schedule.
 */
export function buildCandidate(
  props: RecurringFormProps,
  state: RecurringFormState,
  amount: number,
): RecurringTransaction | null {
  const { rule } = props;
  let customFrequency: RecurringTransaction["customFrequency"];
  if (state.frequency === "custom") {
    if (state.customKind === "weekly") customFrequency = { type: "weekly", weekdays: [...state.weekdays] };
    else if (state.customKind === "monthly")
      customFrequency = { type: "monthly", monthDays: parseMonthDays(state.monthDaysText) };
    else customFrequency = { type: "interval", intervalDays: Number(state.intervalDays === "" ? NaN : state.intervalDays) };
  }
  const lastGenerated = rule
    ? rule.lastGenerated
    : fromCountsAsFirst(props, state)
      ? state.startDate
      : undefined;
  const candidate = {
    id: rule?.id ?? "preview",
    amount,
    type: state.type,
    category: state.category,
    description: state.description.trim(),
    frequency: state.frequency,
    startDate: state.startDate,
    endDate: state.endDate || undefined,
    weekendAdjustment: state.weekendAdjustment,
    customFrequency,
    lastGenerated,
    paused: rule?.paused,
  } as RecurringTransaction;
  const checked = recurringTransactionSchema.safeParse(candidate);
  return checked.success ? candidate : null;
}

/**
 * The preview line: how many entries post at once and the next due date, or
 * "" when the controls do not describe a valid schedule. Built with the
 * amount 1 so it shows before an amount is typed.
 */
export function previewHint(props: RecurringFormProps, state: RecurringFormState, today: string): string {
  const candidate = buildCandidate(props, state, 1);
  if (!candidate) return "";
  let count = 0;
  for (const _ of occurrences(candidate, today)) count++;
  const next = nextOccurrence(candidate, addDays(today, 1));
  const tail = next ? `Next due ${formatDateLabel(next.date, true)}.` : "No later payments scheduled.";
  return `${count} ${plural(count, "entry", "entries")} will post now. ${tail}`;
}

/** The note that posted entries stay as they are, for an edited schedule. */
export function postedNote(rule: RecurringTransaction | undefined): string {
  return rule?.lastGenerated
    ? `Posted entries through ${formatDateLabel(rule.lastGenerated, true)} won\u2019t change.`
    : "";
}

/**
 * The schedule to save: the parsed amount (its own sentences on failure),
 * then the candidate check.
 */
export function scheduleToSave(props: RecurringFormProps, state: RecurringFormState): RecurringTransaction {
  const amount = parseAmount(state.amountText);
  const candidate = buildCandidate(props, state, amount);
  if (!candidate) throw new Error(scheduleCheckMessage);
  return candidate;
}
