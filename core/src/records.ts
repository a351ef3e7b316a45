// The budget's records: their types, their schema checks with fixed limits
// and messages, new ids, the default categories and the empty budget.
//
// The checks are built with zod, whose default messages are this system's
// texts word for word; the version is pinned in the lock so that they cannot
// change silently (a table test keeps them in view).

import { z } from "zod";
import { isValidDate, isValidMonth } from "./dates";
import { fromCents, maxAmount, toCents } from "./money";

export type EntryType = "income" | "expense" | "savings";
export type Frequency = "daily" | "weekly" | "biweekly" | "monthly" | "yearly" | "custom";
export type WeekendAdjustment = "previous" | "next" | "none";

export const entryTypes: readonly EntryType[] = ["income", "expense", "savings"];
export const frequencies: readonly Frequency[] = ["daily", "weekly", "biweekly", "monthly", "yearly", "custom"];
export const weekendAdjustments: readonly WeekendAdjustment[] = ["previous", "next", "none"];

export type CustomFrequency =
  | { type: "weekly"; weekdays: number[] }
  | { type: "monthly"; monthDays: number[] }
  | { type: "interval"; intervalDays: number };

/** The fields that a transaction and a schedule share. */
export interface BudgetEntry {
  id: string;
  amount: number;
  type: EntryType;
  category: string;
  description: string;
}

export interface Transaction extends BudgetEntry {
  date: string;
  tags?: string[];
  merchant?: string;
  person?: string;
  sourceId?: string;
  receiptId?: string;
  itemCode?: string;
  barcode?: string;
  refund?: boolean;
  isRecurring: boolean;
  recurringId?: string;
  scheduledDate?: string;
}

/** A schedule that posts entries. */
export interface RecurringTransaction extends BudgetEntry {
  startDate: string;
  endDate?: string;
  lastGenerated?: string;
  paused?: boolean;
  frequency: Frequency;
  weekendAdjustment?: WeekendAdjustment;
  customFrequency?: CustomFrequency;
}

export interface Category {
  id: string;
  name: string;
  type: EntryType;
  color: string;
  icon?: string;
  budgetLimit?: number;
  rollover?: boolean;
  rolloverFrom?: string;
}

export interface BudgetSettings {
  currency: string;
  startOfWeek: number;
  defaultCategories: boolean;
}

export interface BudgetDocument {
  version?: 1;
  transactions: Transaction[];
  recurringTransactions: RecurringTransaction[];
  categories: Category[];
  settings: BudgetSettings;
}

/** One shared limit for the store, the imports, the ledger reader and posting. */
export const maxTransactions = 50_000;
export const maxRecurringTransactions = 500;
export const maxCategories = 1_000;
export const defaultCategoryColor = "#0F4C3A";

export const invalidDateMessage = "Use a valid date between 1900 and 2199.";
export const decimalPlacesMessage = "Use at most two decimal places.";
export const refundTypeMessage = "A refund must offset an expense.";
export const customDetailsMessage = "Choose an interval or days.";
export const endDateMessage = "End date must be on or after the first date.";

// ---------------------------------------------------------------------------
// Field rules

const trimmedText = (max: number) => z.string().trim().min(1).max(max);

/** Finite, above 0, at most 1,000,000,000, and at most two decimals. */
const amountRule = z
  .number()
  .gt(0)
  .max(maxAmount)
  .refine((value) => Math.abs(value) > maxAmount || fromCents(toCents(value)) === value, {
    message: decimalPlacesMessage,
  });

const dateRule = z.string().refine((value) => isValidDate(value), { message: invalidDateMessage });
const entryTypeRule = z.enum(["income", "expense", "savings"]);

const customFrequencyRule = z.discriminatedUnion("type", [
  z.object({ type: z.literal("weekly"), weekdays: z.array(z.int().min(0).max(6)).min(1).max(7) }),
  z.object({
    type: z.literal("monthly"),
    monthDays: z
      .array(z.int().min(-1).max(31).refine((day) => day !== 0))
      .min(1)
      .max(32),
  }),
  z.object({ type: z.literal("interval"), intervalDays: z.int().min(1).max(3660) }),
]);

const transactionRule = z
  .object({
    id: trimmedText(280),
    amount: amountRule,
    type: entryTypeRule,
    category: trimmedText(256),
    description: z.string().max(1000).default(""),
    date: dateRule,
    tags: z.array(z.string().max(128)).max(64).optional(),
    merchant: z.string().max(160).optional(),
    person: z.string().max(80).optional(),
    sourceId: trimmedText(256).optional(),
    receiptId: trimmedText(256).optional(),
    itemCode: z.string().regex(/^\d{3,14}$/).optional(),
    barcode: z.string().regex(/^(?:\d{8}|\d{12,14})$/).optional(),
    refund: z.boolean().optional(),
    isRecurring: z.boolean().default(false),
    recurringId: z.string().max(256).optional(),
    scheduledDate: dateRule.optional(),
  })
  .superRefine((entry, ctx) => {
    if (entry.refund === true && entry.type !== "expense") {
      ctx.addIssue({ code: "custom", message: refundTypeMessage, path: [] });
    }
  });

const recurringRule = z
  .object({
    id: trimmedText(256),
    amount: amountRule,
    type: entryTypeRule,
    category: trimmedText(256),
    description: z.string().max(1000).default(""),
    startDate: dateRule,
    endDate: dateRule.optional(),
    lastGenerated: dateRule.optional(),
    paused: z.boolean().optional(),
    frequency: z.enum(["daily", "weekly", "biweekly", "monthly", "yearly", "custom"]),
    weekendAdjustment: z.enum(["previous", "next", "none"]).optional(),
    customFrequency: customFrequencyRule.optional(),
  })
  .superRefine((rule, ctx) => {
    if (rule.frequency === "custom" && rule.customFrequency === undefined) {
      ctx.addIssue({ code: "custom", message: customDetailsMessage, path: [] });
    }
    if (rule.endDate !== undefined && rule.endDate < rule.startDate) {
      ctx.addIssue({ code: "custom", message: endDateMessage, path: [] });
    }
  });

const categoryRule = z.object({
  id: trimmedText(256),
  name: trimmedText(100),
  type: entryTypeRule,
  color: z
    .string()
    .regex(/^#[a-f\d]{6}$/i)
    .default(defaultCategoryColor),
  icon: z.string().max(100).optional(),
  // null is accepted and read as absent.
  budgetLimit: amountRule
    .nullable()
    .optional()
    .transform((limit) => limit ?? undefined),
  rollover: z.boolean().optional(),
  rolloverFrom: z
    .string()
    .refine((month) => isValidMonth(month))
    .optional(),
});

const settingsRule = z.object({
  currency: z
    .string()
    .regex(/^[A-Z]{3}$/)
    .default("USD"),
  startOfWeek: z.int().min(0).max(6).default(0),
  defaultCategories: z.boolean().default(true),
});

/**
 * A list whose length is tested before its items: a list that is too long
 * gives the single too-long issue, and its items are not checked at all.
 */
function boundedList<T extends z.ZodType>(item: T, max: number) {
  return z.array(z.unknown()).max(max).pipe(z.array(item));
}

const documentRule = z.object({
  version: z.literal(1).optional(),
  transactions: boundedList(transactionRule, maxTransactions),
  recurringTransactions: boundedList(recurringRule, maxRecurringTransactions).default(() => []),
  categories: boundedList(categoryRule, maxCategories),
  settings: settingsRule.default(() => ({ currency: "USD", startOfWeek: 0, defaultCategories: true })),
});

// ---------------------------------------------------------------------------
// Failures and the two checks

/** One failed check: its kind and parameters, the path to the value, the message. */
export type SchemaIssue = z.core.$ZodIssue;

/**
 * Failure of a strict record check. Its message is the issue list written as
 * JSON with two-space indentation.
 */
export class SchemaFailure extends Error {
  readonly issues: SchemaIssue[];

  constructor(issues: SchemaIssue[]) {
    super(JSON.stringify(issues, null, 2));
    this.name = "SchemaFailure";
    this.issues = issues;
  }
}

export type SchemaResult<T> =
  | { success: true; data: T }
  | { success: false; issues: SchemaIssue[]; error: SchemaFailure };

export interface RecordSchema<T> {
  /** The strict check: the normalised record, or a `SchemaFailure`. */
  parse(value: unknown): T;
  /** The lenient check: never throws; the normalised record or the ordered issues. */
  safeParse(value: unknown): SchemaResult<T>;
}

/** Drops the keys of a record whose value is undefined, so absent stays absent. */
function dropUndefined<T extends object>(record: T): T {
  const target = record as Record<string, unknown>;
  for (const key of Object.keys(target)) {
    if (target[key] === undefined) delete target[key];
  }
  return record;
}

function makeSchema<T>(rule: z.ZodType, tidy: (value: T) => T): RecordSchema<T> {
  const safeParse = (value: unknown): SchemaResult<T> => {
    const result = rule.safeParse(value);
    if (result.success) return { success: true, data: tidy(result.data as T) };
    const issues = result.error.issues;
    return { success: false, issues, error: new SchemaFailure(issues) };
  };
  return {
    safeParse,
    parse(value: unknown): T {
      const result = safeParse(value);
      if (!result.success) throw result.error;
      return result.data;
    },
  };
}

const tidyTransaction = (entry: Transaction): Transaction => dropUndefined(entry);
const tidyRecurring = (rule: RecurringTransaction): RecurringTransaction => dropUndefined(rule);
const tidyCategory = (category: Category): Category => dropUndefined(category);

function tidyDocument(document: BudgetDocument): BudgetDocument {
  dropUndefined(document);
  for (const entry of document.transactions) dropUndefined(entry);
  for (const rule of document.recurringTransactions) dropUndefined(rule);
  for (const category of document.categories) dropUndefined(category);
  return document;
}

export const transactionSchema: RecordSchema<Transaction> = makeSchema(transactionRule, tidyTransaction);
export const recurringTransactionSchema: RecordSchema<RecurringTransaction> = makeSchema(recurringRule, tidyRecurring);
export const categorySchema: RecordSchema<Category> = makeSchema(categoryRule, tidyCategory);
export const budgetSettingsSchema: RecordSchema<BudgetSettings> = makeSchema(settingsRule, (s) => s);
export const budgetDocumentSchema: RecordSchema<BudgetDocument> = makeSchema(documentRule, tidyDocument);

// ---------------------------------------------------------------------------
// Ids, default categories, the empty budget

interface RandomSource {
  randomUUID(): string;
}

/** A new random version-4 UUID (36 lower-case characters with hyphens). */
export function newId(): string {
  return (globalThis as unknown as { crypto: RandomSource }).crypto.randomUUID();
}

const defaultCategoryTable: ReadonlyArray<readonly [string, string, EntryType, string, string]> = [
  ["1", "Salary", "income", "#10b981", "pi-money-bill"],
  ["2", "Freelance", "income", "#3b82f6", "pi-briefcase"],
  ["3", "Investments", "income", "#8b5cf6", "pi-chart-line"],
  ["4", "Other Income", "income", "#6366f1", "pi-plus-circle"],
  ["5", "Housing", "expense", "#3478D4", "pi-home"],
  ["6", "Transportation", "expense", "#D28B24", "pi-car"],
  ["7", "Food & Dining", "expense", "#0B968E", "pi-shopping-cart"],
  ["8", "Utilities", "expense", "#7865C9", "pi-bolt"],
  ["9", "Healthcare", "expense", "#06b6d4", "pi-heart"],
  ["10", "Entertainment", "expense", "#BD557D", "pi-star"],
  ["11", "Shopping", "expense", "#f97316", "pi-shopping-bag"],
  ["12", "Other Expenses", "expense", "#64748b", "pi-ellipsis-h"],
  ["13", "Emergency Fund", "savings", "#10b981", "pi-shield"],
  ["14", "Retirement Savings", "savings", "#8b5cf6", "pi-chart-line"],
  ["15", "Investment Account", "savings", "#3b82f6", "pi-wallet"],
  ["16", "Down Payment Fund", "savings", "#7865C9", "pi-home"],
  ["17", "General Savings", "savings", "#06b6d4", "pi-database"],
];

/** A new list of new objects holding the 17 default categories. */
export function defaultCategoryList(): Category[] {
  return defaultCategoryTable.map(([id, name, type, color, icon]) => ({ id, name, type, color, icon }));
}

export function defaultSettings(): BudgetSettings {
  return { currency: "USD", startOfWeek: 0, defaultCategories: true };
}

/** A new budget without `version`: the default categories, no entries, default settings. */
export function emptyBudget(): BudgetDocument {
  return {
    transactions: [],
    recurringTransactions: [],
    categories: defaultCategoryList(),
    settings: defaultSettings(),
  };
}
