// The budget's records: their types, their schema checks with fixed limits
// and messages, new ids, the default categories and the empty budget.
//
// The checks are built with zod, whose default messages are this system's
// texts word for word; the version is pinned in the lock so that they cannot
// change silently (a table test keeps them in view).

import { z } from "zod";
import { isValidDate, isValidMonth } from "./dates";
import { fromCents, isAcceptableAmount, maxAmount, toCents } from "./money";
import {
  maxCategories,
  maxCategoryIdLength,
  maxCategoryNameLength,
  maxDescriptionLength,
  maxIconLength,
  maxIntervalDays,
  maxMerchantLength,
  maxMonthDays,
  maxPersonLength,
  maxReceiptIdLength,
  maxRecurringTransactions,
  maxScheduleIdLength,
  maxSourceIdLength,
  maxTagLength,
  maxTags,
  maxTransactionIdLength,
  maxTransactions,
  maxWeekdays,
} from "./limits";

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

export const defaultCategoryColor = "#0F4C3A";

export const invalidDateMessage = "Use a valid date between 1900 and 2199.";
export const decimalPlacesMessage = "Use at most two decimal places.";
export const refundTypeMessage = "A refund must offset an expense.";
export const customDetailsMessage = "Choose an interval or days.";
export const endDateMessage = "End date must be on or after the first date.";

// ---------------------------------------------------------------------------
// Field rules

// The text shapes that the rules and the quick checks below both test. The
// item code, barcode and colour shapes are also those of the assistant
// server's tool schemas, which import them from here.
export const itemCodePattern = /^\d{3,14}$/;
export const barcodePattern = /^(?:\d{8}|\d{12,14})$/;
/** "#" and six hexadecimal digits in either case; the records' own form. */
export const colorPattern = /^#[a-f\d]{6}$/i;
/**
 * The same colours without a flag, for schemas that are listed as JSON
 * Schema: the listing keeps a pattern's source and drops its flags, which
 * would leave out the capital digits that `colorPattern` accepts.
 */
export const colorSchemaPattern = /^#[a-fA-F\d]{6}$/;
const currencyPattern = /^[A-Z]{3}$/;

// The full rules are built on their first use: a budget of valid records
// passes the quick checks below alone, and building the rule objects costs
// more at page start than the checks of every stored record.
interface FullRules {
  transaction: z.ZodType;
  recurring: z.ZodType;
  category: z.ZodType;
  settings: z.ZodType;
  document: z.ZodType;
}

let fullRules: FullRules | undefined;

function rules(): FullRules {
  fullRules ??= buildRules();
  return fullRules;
}

function buildRules(): FullRules {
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
    z.object({ type: z.literal("weekly"), weekdays: z.array(z.int().min(0).max(6)).min(1).max(maxWeekdays) }),
    z.object({
      type: z.literal("monthly"),
      monthDays: z
        .array(z.int().min(-1).max(31).refine((day) => day !== 0))
        .min(1)
        .max(maxMonthDays),
    }),
    z.object({ type: z.literal("interval"), intervalDays: z.int().min(1).max(maxIntervalDays) }),
  ]);

  const transactionRule = z
    .object({
      id: trimmedText(maxTransactionIdLength),
      amount: amountRule,
      type: entryTypeRule,
      category: trimmedText(maxCategoryIdLength),
      description: z.string().max(maxDescriptionLength).default(""),
      date: dateRule,
      tags: z.array(z.string().max(maxTagLength)).max(maxTags).optional(),
      merchant: z.string().max(maxMerchantLength).optional(),
      person: z.string().max(maxPersonLength).optional(),
      sourceId: trimmedText(maxSourceIdLength).optional(),
      receiptId: trimmedText(maxReceiptIdLength).optional(),
      itemCode: z.string().regex(itemCodePattern).optional(),
      barcode: z.string().regex(barcodePattern).optional(),
      refund: z.boolean().optional(),
      isRecurring: z.boolean().default(false),
      recurringId: z.string().max(maxScheduleIdLength).optional(),
      scheduledDate: dateRule.optional(),
    })
    .superRefine((entry, ctx) => {
      if (entry.refund === true && entry.type !== "expense") {
        ctx.addIssue({ code: "custom", message: refundTypeMessage, path: [] });
      }
    });

  const recurringRule = z
    .object({
      id: trimmedText(maxScheduleIdLength),
      amount: amountRule,
      type: entryTypeRule,
      category: trimmedText(maxCategoryIdLength),
      description: z.string().max(maxDescriptionLength).default(""),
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
    id: trimmedText(maxCategoryIdLength),
    name: trimmedText(maxCategoryNameLength),
    type: entryTypeRule,
    color: z
      .string()
      .regex(colorPattern)
      .default(defaultCategoryColor),
    icon: z.string().max(maxIconLength).optional(),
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
      .regex(currencyPattern)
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
    settings: settingsRule.default(defaultSettings),
  });

  return {
    transaction: transactionRule,
    recurring: recurringRule,
    category: categoryRule,
    settings: settingsRule,
    document: documentRule,
  };
}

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
    // Each issue with its kind and parameters first, then where and what.
    super(JSON.stringify(issues.map(({ path, message, ...check }) => ({ ...check, path, message })), null, 2));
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
  /**
   * The lenient check through the full rule set alone, without the shortcut
   * for plainly valid records. Gives the same result as `safeParse`, only
   * slower; it is there to prove that the two agree.
   */
  checkFully(value: unknown): SchemaResult<T>;
}

/** Drops the keys of a record whose value is undefined, so absent stays absent. */
function dropUndefined<T extends object>(record: T): T {
  const target = record as Record<string, unknown>;
  for (const key of Object.keys(target)) {
    if (target[key] === undefined) delete target[key];
  }
  return record;
}

/**
 * A hand-written twin of a rule for the common case of a valid record: it
 * gives the very record that the full check would give, or undefined whenever
 * it is not certain, and the full check then decides (and words every issue).
 */
type QuickCheck<T> = (value: unknown) => T | undefined;

function makeSchema<T>(rule: (all: FullRules) => z.ZodType, tidy: (value: T) => T, quick: QuickCheck<T>): RecordSchema<T> {
  const checkFully = (value: unknown): SchemaResult<T> => {
    const result = rule(rules()).safeParse(value);
    if (result.success) return { success: true, data: tidy(result.data as T) };
    const issues = result.error.issues;
    return { success: false, issues, error: new SchemaFailure(issues) };
  };
  const safeParse = (value: unknown): SchemaResult<T> => {
    const data = quick(value);
    return data !== undefined ? { success: true, data } : checkFully(value);
  };
  return {
    safeParse,
    checkFully,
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

// ---------------------------------------------------------------------------
// Quick checks: the same rules written out by hand for records that pass them.
// A whole budget holds up to 50,000 transactions, and running each of them
// through the general rule machinery costs far more than the plain tests
// below. Each quick check answers only when it is sure the record is valid
// and builds exactly the normalised record (same fields, same order, same
// defaults); anything unusual goes to the full check, which alone reports
// issues, so every message and its order stay those of the rules above.

type Plain = Record<string, unknown>;

/** An ordinary record (a parsed JSON object); anything else goes to the full check. */
function plainRecord(value: unknown): Plain | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null ? (value as Plain) : undefined;
}

// Lengths count code points; a text of at most `max` code units has at most
// `max` code points, so the quick tests below accept only what the rules do.

/** A trimmed text of 1 to `max` characters, or undefined. */
function quickTrimmed(value: unknown, max: number): string | undefined {
  if (typeof value !== "string") return undefined;
  const trimmed = value.trim();
  return trimmed.length >= 1 && trimmed.length <= max ? trimmed : undefined;
}

const quickText = (value: unknown, max: number): value is string => typeof value === "string" && value.length <= max;
const quickEntryType = (value: unknown): value is EntryType =>
  value === "income" || value === "expense" || value === "savings";
const quickInteger = (value: unknown, min: number, max: number): value is number =>
  Number.isInteger(value) && (value as number) >= min && (value as number) <= max;

/** Marks a failed quick test; the full check then decides. */
const unsure = Symbol("unsure");

/** A list of 1 to `max` integers within bounds (a new list), or unsure. */
function quickIntegers(value: unknown, max: number, low: number, high: number, noZero: boolean): number[] | typeof unsure {
  if (!Array.isArray(value) || value.length < 1 || value.length > max) return unsure;
  const items: number[] = [];
  for (let i = 0; i < value.length; i += 1) {
    const item: unknown = value[i];
    if (!quickInteger(item, low, high) || (noZero && item === 0)) return unsure;
    items.push(item);
  }
  return items;
}

function quickTags(value: unknown): string[] | typeof unsure {
  if (!Array.isArray(value) || value.length > maxTags) return unsure;
  const tags: string[] = [];
  for (let i = 0; i < value.length; i += 1) {
    const tag: unknown = value[i];
    if (!quickText(tag, maxTagLength)) return unsure;
    tags.push(tag);
  }
  return tags;
}

function quickTransaction(value: unknown): Transaction | undefined {
  const input = plainRecord(value);
  if (input === undefined) return undefined;
  const id = quickTrimmed(input.id, maxTransactionIdLength);
  const amount = input.amount;
  const type = input.type;
  const category = quickTrimmed(input.category, maxCategoryIdLength);
  const description = input.description === undefined ? "" : input.description;
  const date = input.date;
  if (id === undefined || !isAcceptableAmount(amount) || !quickEntryType(type) || category === undefined) return undefined;
  if (!quickText(description, maxDescriptionLength) || !isValidDate(date)) return undefined;
  const entry: Transaction = { id, amount, type, category, description, date } as Transaction;

  if (input.tags !== undefined) {
    const tags = quickTags(input.tags);
    if (tags === unsure) return undefined;
    entry.tags = tags;
  }
  const { merchant, person, itemCode, barcode, refund, recurringId, scheduledDate } = input;
  if (merchant !== undefined) {
    if (!quickText(merchant, maxMerchantLength)) return undefined;
    entry.merchant = merchant;
  }
  if (person !== undefined) {
    if (!quickText(person, maxPersonLength)) return undefined;
    entry.person = person;
  }
  if (input.sourceId !== undefined) {
    const sourceId = quickTrimmed(input.sourceId, maxSourceIdLength);
    if (sourceId === undefined) return undefined;
    entry.sourceId = sourceId;
  }
  if (input.receiptId !== undefined) {
    const receiptId = quickTrimmed(input.receiptId, maxReceiptIdLength);
    if (receiptId === undefined) return undefined;
    entry.receiptId = receiptId;
  }
  if (itemCode !== undefined) {
    if (typeof itemCode !== "string" || !itemCodePattern.test(itemCode)) return undefined;
    entry.itemCode = itemCode;
  }
  if (barcode !== undefined) {
    if (typeof barcode !== "string" || !barcodePattern.test(barcode)) return undefined;
    entry.barcode = barcode;
  }
  if (refund !== undefined) {
    if (typeof refund !== "boolean" || (refund && type !== "expense")) return undefined;
    entry.refund = refund;
  }
  const isRecurring = input.isRecurring === undefined ? false : input.isRecurring;
  if (typeof isRecurring !== "boolean") return undefined;
  entry.isRecurring = isRecurring;
  if (recurringId !== undefined) {
    if (!quickText(recurringId, maxScheduleIdLength)) return undefined;
    entry.recurringId = recurringId;
  }
  if (scheduledDate !== undefined) {
    if (!isValidDate(scheduledDate)) return undefined;
    entry.scheduledDate = scheduledDate;
  }
  return entry;
}

function quickCustomFrequency(value: unknown): CustomFrequency | undefined {
  const input = plainRecord(value);
  if (input === undefined) return undefined;
  if (input.type === "weekly") {
    const weekdays = quickIntegers(input.weekdays, maxWeekdays, 0, 6, false);
    return weekdays === unsure ? undefined : { type: "weekly", weekdays };
  }
  if (input.type === "monthly") {
    const monthDays = quickIntegers(input.monthDays, maxMonthDays, -1, 31, true);
    return monthDays === unsure ? undefined : { type: "monthly", monthDays };
  }
  if (input.type === "interval") {
    const intervalDays = input.intervalDays;
    return quickInteger(intervalDays, 1, maxIntervalDays) ? { type: "interval", intervalDays } : undefined;
  }
  return undefined;
}

const quickFrequency = (value: unknown): value is Frequency =>
  value === "daily" ||
  value === "weekly" ||
  value === "biweekly" ||
  value === "monthly" ||
  value === "yearly" ||
  value === "custom";

function quickRecurring(value: unknown): RecurringTransaction | undefined {
  const input = plainRecord(value);
  if (input === undefined) return undefined;
  const id = quickTrimmed(input.id, maxScheduleIdLength);
  const amount = input.amount;
  const type = input.type;
  const category = quickTrimmed(input.category, maxCategoryIdLength);
  const description = input.description === undefined ? "" : input.description;
  const startDate = input.startDate;
  if (id === undefined || !isAcceptableAmount(amount) || !quickEntryType(type) || category === undefined) return undefined;
  if (!quickText(description, maxDescriptionLength) || !isValidDate(startDate)) return undefined;
  const rule = { id, amount, type, category, description, startDate } as RecurringTransaction;

  const { endDate, lastGenerated, paused, frequency, weekendAdjustment } = input;
  if (endDate !== undefined) {
    if (!isValidDate(endDate) || endDate < startDate) return undefined;
    rule.endDate = endDate;
  }
  if (lastGenerated !== undefined) {
    if (!isValidDate(lastGenerated)) return undefined;
    rule.lastGenerated = lastGenerated;
  }
  if (paused !== undefined) {
    if (typeof paused !== "boolean") return undefined;
    rule.paused = paused;
  }
  if (!quickFrequency(frequency)) return undefined;
  rule.frequency = frequency;
  if (weekendAdjustment !== undefined) {
    if (weekendAdjustment !== "previous" && weekendAdjustment !== "next" && weekendAdjustment !== "none") return undefined;
    rule.weekendAdjustment = weekendAdjustment;
  }
  if (input.customFrequency !== undefined) {
    const custom = quickCustomFrequency(input.customFrequency);
    if (custom === undefined) return undefined;
    rule.customFrequency = custom;
  } else if (frequency === "custom") {
    return undefined;
  }
  return rule;
}

function quickCategory(value: unknown): Category | undefined {
  const input = plainRecord(value);
  if (input === undefined) return undefined;
  const id = quickTrimmed(input.id, maxCategoryIdLength);
  const name = quickTrimmed(input.name, maxCategoryNameLength);
  const type = input.type;
  const color = input.color === undefined ? defaultCategoryColor : input.color;
  if (id === undefined || name === undefined || !quickEntryType(type)) return undefined;
  if (typeof color !== "string" || !colorPattern.test(color)) return undefined;
  const category: Category = { id, name, type, color };

  const { icon, budgetLimit, rollover, rolloverFrom } = input;
  if (icon !== undefined) {
    if (!quickText(icon, maxIconLength)) return undefined;
    category.icon = icon;
  }
  if (budgetLimit !== undefined && budgetLimit !== null) {
    if (!isAcceptableAmount(budgetLimit)) return undefined;
    category.budgetLimit = budgetLimit;
  }
  if (rollover !== undefined) {
    if (typeof rollover !== "boolean") return undefined;
    category.rollover = rollover;
  }
  if (rolloverFrom !== undefined) {
    if (!isValidMonth(rolloverFrom)) return undefined;
    category.rolloverFrom = rolloverFrom;
  }
  return category;
}

function quickSettings(value: unknown): BudgetSettings | undefined {
  const input = plainRecord(value);
  if (input === undefined) return undefined;
  const currency = input.currency === undefined ? "USD" : input.currency;
  const startOfWeek = input.startOfWeek === undefined ? 0 : input.startOfWeek;
  const defaultCategories = input.defaultCategories === undefined ? true : input.defaultCategories;
  if (typeof currency !== "string" || !currencyPattern.test(currency)) return undefined;
  if (!quickInteger(startOfWeek, 0, 6) || typeof defaultCategories !== "boolean") return undefined;
  return { currency, startOfWeek, defaultCategories };
}

/**
 * Each item through its schema (quick check first, then the full one); the
 * whole list is unsure as soon as one item fails, so the document's full
 * check can report that item's issues in their order.
 */
function quickList<T>(value: unknown, max: number, quick: QuickCheck<T>, schema: RecordSchema<T>): T[] | undefined {
  if (!Array.isArray(value) || value.length > max) return undefined;
  const items: T[] = [];
  for (let i = 0; i < value.length; i += 1) {
    // The quick check straight away: no result record per valid item.
    let item = quick(value[i]);
    if (item === undefined) {
      const result = schema.safeParse(value[i]);
      if (!result.success) return undefined;
      item = result.data;
    }
    items.push(item);
  }
  return items;
}

export const transactionSchema: RecordSchema<Transaction> = makeSchema((all) => all.transaction, tidyTransaction, quickTransaction);
export const recurringTransactionSchema: RecordSchema<RecurringTransaction> = makeSchema(
  (all) => all.recurring,
  tidyRecurring,
  quickRecurring,
);
export const categorySchema: RecordSchema<Category> = makeSchema((all) => all.category, tidyCategory, quickCategory);
export const budgetSettingsSchema: RecordSchema<BudgetSettings> = makeSchema((all) => all.settings, (s) => s, quickSettings);

function quickDocument(value: unknown): BudgetDocument | undefined {
  const input = plainRecord(value);
  if (input === undefined || (input.version !== undefined && input.version !== 1)) return undefined;
  const transactions = quickList(input.transactions, maxTransactions, quickTransaction, transactionSchema);
  if (transactions === undefined) return undefined;
  const recurringTransactions =
    input.recurringTransactions === undefined
      ? []
      : quickList(input.recurringTransactions, maxRecurringTransactions, quickRecurring, recurringTransactionSchema);
  if (recurringTransactions === undefined) return undefined;
  const categories = quickList(input.categories, maxCategories, quickCategory, categorySchema);
  if (categories === undefined) return undefined;
  let settings = defaultSettings();
  if (input.settings !== undefined) {
    const checked = budgetSettingsSchema.safeParse(input.settings);
    if (!checked.success) return undefined;
    settings = checked.data;
  }
  const document: BudgetDocument = input.version === 1 ? ({ version: 1 } as BudgetDocument) : ({} as BudgetDocument);
  document.transactions = transactions;
  document.recurringTransactions = recurringTransactions;
  document.categories = categories;
  document.settings = settings;
  return document;
}

export const budgetDocumentSchema: RecordSchema<BudgetDocument> = makeSchema((all) => all.document, tidyDocument, quickDocument);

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
