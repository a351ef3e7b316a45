// Input schemas of the tools. The protocol library checks every call against
// them before a handler runs and lists them to the assistant as JSON Schema.
import { z } from "zod";
import {
  barcodePattern,
  colorSchemaPattern,
  isValidDate,
  itemCodePattern,
  maxAmount,
  maxCategoryIdLength,
  maxCategoryNameLength,
  maxDescriptionLength,
  maxIntervalDays,
  maxMerchantLength,
  maxMonthDays,
  maxPersonLength,
  maxReceiptLineDescription,
  maxReceiptText,
  maxTagLength,
  maxTags,
  maxTransactionIdLength,
  maxTransactions,
  maxWeekdays,
} from "@core";

// Read tools.
export const monthInput = z.string().regex(/^(?:19|20|21)\d{2}-(?:0[1-9]|1[0-2])$/);
export const dateInput = z
  .string()
  .regex(/^\d{4}-\d{2}-\d{2}$/)
  .refine((text) => isValidDate(text), { message: "Use a valid date between 1900 and 2199." });

export const pagingShape = {
  offset: z.number().int().min(0).max(maxTransactions).optional(),
  limit: z.number().int().min(1).max(100).optional(),
};

export const transactionSearchShape = {
  ...pagingShape,
  month: monthInput.optional(),
  from: dateInput.optional(),
  to: dateInput.optional(),
  categoryId: z.string().max(maxCategoryIdLength).optional(),
  query: z.string().max(160).optional(),
};

export const receiptReviewShape = {
  text: z.string().max(maxReceiptText),
};

export const ledgerSummaryShape = {
  month: monthInput.optional(),
};

// Edit batches.
// Any record's id: the longest is a transaction's.
const idText = z.string().trim().min(1).max(maxTransactionIdLength);
const entryType = z.enum(["income", "expense", "savings"]);
const amount = z
  .number()
  .gt(0)
  .max(maxAmount)
  .describe("Positive amount in currency units with at most two decimals.");
const dateForm = z.string().regex(/^\d{4}-\d{2}-\d{2}$/);
const tags = z.array(z.string().trim().min(1).max(maxTagLength)).max(maxTags);
const moneyText = z.string().regex(/^\d{1,10}(?:\.\d{1,2})?$/);
const moneyOrEmpty = z.string().regex(/^(?:\d{1,10}(?:\.\d{1,2})?)?$/);

const entryFields = {
  type: entryType,
  category: idText.describe("Existing category ID or name matching the entry type."),
  amount,
  description: z.string().max(maxDescriptionLength),
};

const transactionValues = z.strictObject({
  ...entryFields,
  date: dateForm,
  merchant: z.string().max(maxMerchantLength).optional(),
  person: z.string().max(maxPersonLength).optional(),
  refund: z.boolean().optional(),
  tags: tags.optional(),
});

const categoryValues = z.strictObject({
  type: entryType,
  name: z.string().trim().min(1).max(maxCategoryNameLength),
  color: z.string().regex(colorSchemaPattern).optional(),
  budgetLimit: amount.nullable().optional(),
  rollover: z.boolean().optional(),
  rolloverFrom: z.string().regex(/^\d{4}-\d{2}$/).optional(),
});

const customFrequency = z.discriminatedUnion("type", [
  z.strictObject({
    type: z.literal("weekly"),
    weekdays: z.array(z.number().int().min(0).max(6)).min(1).max(maxWeekdays),
  }),
  z.strictObject({
    type: z.literal("monthly"),
    monthDays: z.array(z.number().int().min(-1).max(31)).min(1).max(maxMonthDays),
  }),
  z.strictObject({
    type: z.literal("interval"),
    intervalDays: z.number().int().min(1).max(maxIntervalDays),
  }),
]);

const scheduleValues = z.strictObject({
  ...entryFields,
  frequency: z.enum(["daily", "weekly", "biweekly", "monthly", "yearly", "custom"]),
  startDate: dateForm,
  endDate: dateForm.nullable().optional(),
  paused: z.boolean().optional(),
  weekendAdjustment: z.enum(["none", "previous", "next"]).optional(),
  customFrequency: customFrequency.optional(),
});

const receiptLine = z.strictObject({
  description: z.string().min(1).max(maxReceiptLineDescription),
  amount: moneyText,
  itemCode: z.string().regex(itemCodePattern).optional(),
  barcode: z.string().regex(barcodePattern).optional(),
  discount: moneyOrEmpty.optional(),
  learned: z.boolean().optional(),
  category: z
    .string()
    .min(1)
    .max(maxCategoryNameLength)
    .describe("Expense category name. A new name creates a category."),
  person: z.string().max(maxPersonLength).optional(),
  tags: tags.optional(),
});

const receiptValues = z.strictObject({
  merchant: z.string().min(1).max(maxMerchantLength),
  date: dateForm,
  total: moneyText,
  tax: moneyOrEmpty.optional(),
  discount: moneyOrEmpty
    .describe("All discounts, including item-linked discounts, counted once.")
    .optional(),
  prepaid: z
    .strictObject({
      label: z.enum(["Shop Card", "Gift card", "Store credit"]),
      amount: moneyText,
      remaining: moneyText.optional(),
    })
    .optional(),
  subtotalVerified: z.boolean().optional(),
  recordRemaining: z
    .boolean()
    .describe(
      "Only for an existing gift card or store credit. True records the remaining balance instead of the full purchase.",
    )
    .optional(),
  lines: z.array(receiptLine).min(1).max(100),
});

export const budgetChange = z.discriminatedUnion("action", [
  z.strictObject({ action: z.literal("create_category"), values: categoryValues }),
  z.strictObject({
    action: z.literal("update_category"),
    id: idText,
    values: categoryValues.omit({ type: true }).partial(),
  }),
  z.strictObject({ action: z.literal("delete_category"), id: idText }),
  z.strictObject({
    action: z.literal("add_transaction"),
    values: transactionValues,
    rowKey: idText
      .describe("Stable source row key for deduplication. Never use credentials or account numbers.")
      .optional(),
  }),
  z.strictObject({
    action: z.literal("update_transaction"),
    id: idText,
    values: transactionValues.partial(),
  }),
  z.strictObject({ action: z.literal("delete_transaction"), id: idText }),
  z.strictObject({ action: z.literal("create_schedule"), values: scheduleValues }),
  z.strictObject({
    action: z.literal("update_schedule"),
    id: idText,
    values: scheduleValues.partial(),
  }),
  z.strictObject({ action: z.literal("delete_schedule"), id: idText }),
  z.strictObject({
    action: z.literal("record_receipt"),
    values: receiptValues,
    paymentId: idText.describe("Existing payment to split. Supply this if a payment matches.").optional(),
  }),
]);

export type BudgetChange = z.output<typeof budgetChange>;
export type ReceiptValues = z.output<typeof receiptValues>;

export const previewShape = {
  version: z.string().regex(/^[a-f0-9]{64}$/),
  changes: z.array(budgetChange).min(1).max(100),
};

const uuid = z
  .string()
  .regex(/^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/);

export const applyShape = { previewId: uuid };
export const undoShape = { undoId: uuid };
