// The monthly summary snapshot: a small record of one month's posted totals
// and spending by category, handed to an assistant in the summary mode and
// used for the posted part of the ledger modes' month summary.
import { z } from "zod";
import { maxCategories, maxCategoryNameLength } from "./limits";

export const SUMMARY_FORMAT = "quillmoor.summary.v1";
/** Largest stored snapshot, in bytes, that the assistant server reads. */
export const maxSummaryBytes = 524_288;

export interface SummaryPosted {
  income: number;
  spent: number;
  setAside: number;
  available: number;
}

export interface SummarySpending {
  category: string;
  amount: number;
}

export interface SummaryHistoryPoint {
  month: string;
  income: number;
  spent: number;
  setAside: number;
}

export interface SummarySnapshot {
  format: typeof SUMMARY_FORMAT;
  currency: string;
  month: string;
  asOf: string;
  posted: SummaryPosted;
  spending: SummarySpending[];
  history?: SummaryHistoryPoint[];
}

/**
 * The parts of a month summary that a snapshot is built from. A full
 * `MonthSummary` fits this shape; only these fields are read.
 */
export interface SummarySource {
  month: string;
  asOf: string;
  actual: { income: number; expense: number; savings: number; available: number };
  breakdown: ReadonlyArray<{ name: string; amount: number }>;
  trend: ReadonlyArray<{ period: string; income: number; expense: number; savings: number }>;
}

/**
 * Builds the snapshot of a month summary. Without names the categories are
 * numbered in breakdown order ("Category 1" is the largest spending);
 * without history the `history` key is left out entirely.
 */
export function buildSummarySnapshot(
  summary: SummarySource,
  currency: string,
  includeNames: boolean,
  includeHistory: boolean,
): SummarySnapshot {
  const snapshot: SummarySnapshot = {
    format: SUMMARY_FORMAT,
    currency,
    month: summary.month,
    asOf: summary.asOf,
    posted: {
      income: summary.actual.income,
      spent: summary.actual.expense,
      setAside: summary.actual.savings,
      available: summary.actual.available,
    },
    spending: summary.breakdown.map((row, index) => ({
      category: includeNames ? row.name : `Category ${index + 1}`,
      amount: row.amount,
    })),
  };
  if (includeHistory) {
    snapshot.history = summary.trend.map((point) => ({
      month: point.period,
      income: point.income,
      spent: point.expense,
      setAside: point.savings,
    }));
  }
  return snapshot;
}

const monthText = z.string().regex(/^\d{4}-(?:0[1-9]|1[0-2])$/);
const finite = z.number().finite();

/** The strict form of a stored snapshot: no key beyond those listed, anywhere. */
export const summarySnapshotSchema = z.strictObject({
  format: z.literal(SUMMARY_FORMAT),
  currency: z.string().regex(/^[A-Z]{3}$/),
  month: monthText,
  asOf: z.string().regex(/^\d{4}-\d{2}-\d{2}$/),
  posted: z.strictObject({
    income: finite,
    spent: finite,
    setAside: finite,
    available: finite,
  }),
  spending: z
    .array(z.strictObject({ category: z.string().max(maxCategoryNameLength), amount: finite }))
    .max(maxCategories),
  history: z
    .array(
      z.strictObject({
        month: monthText,
        income: finite,
        spent: finite,
        setAside: finite,
      }),
    )
    .max(6)
    .optional(),
});

/**
 * Holds a parsed JSON value against the snapshot rules; gives the snapshot or
 * throws. The thrown error carries no user-facing text: callers answer with
 * their own sentence.
 */
export function checkSummarySnapshot(value: unknown): SummarySnapshot {
  const result = summarySnapshotSchema.safeParse(value);
  if (!result.success) throw new Error("invalid summary snapshot");
  return result.data as SummarySnapshot;
}

/** Parses snapshot text (one JSON value, no byte-order mark) and checks it. */
export function parseSummarySnapshot(text: string): SummarySnapshot {
  return checkSummarySnapshot(JSON.parse(text));
}
