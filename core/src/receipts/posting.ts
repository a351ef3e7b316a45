// Posting a checked receipt: one expense per item whose amounts add up
// exactly to what was paid, either as new entries or as a split of a card
// payment already in the budget. Pure: the caller commits the new document.

import { isValidDate } from "../dates";
import { fromCents } from "../money";
import {
  categorySchema,
  newId,
  SchemaFailure,
  transactionSchema,
  type BudgetDocument,
  type Category,
  type SchemaIssue,
  type Transaction,
} from "../records";
import { maxMerchantLength } from "../limits";
import { checkLedgerEntries } from "../ledgerCsv";
import { issueSentence } from "../repair";
import { receiptTotals } from "./allocation";
import { maxReceiptLines, type ReceiptDraft } from "./draft";
import { entryCents, inWindow, matchPayments, receiptWindow } from "./payments";
import { matchKey, validBarcode } from "./suggestions";

export const merchantDateMessage = "Enter a merchant and a valid receipt date.";
export const lineCountMessage = "Use between 1 and 500 items.";
export const totalMismatchMessage = "The item amounts, tax and discount must match the receipt total.";
export const prepaidBalanceMessage = "Check the prepaid amount against the printed balance.";
export const adjustmentMessage = "Check the item discounts and prepaid amount.";
export const paymentChangedMessage = "The selected payment no longer matches the amount and date.";
export const repeatReceiptMessage = "A similar receipt is already saved. Check the ledger before recording another.";
export const itemFieldsMessage = "Check the description and category for every item.";
export const zeroItemMessage = "Each item must be at least one cent after discounts. Combine zero-value items.";

/** Colours of categories that posting creates, by the number of categories at that moment. */
export const receiptCategoryColors = ["#127A72", "#366CBD", "#A55431", "#6845C9", "#BC4A7A"] as const;

/**
 * One sentence for a record that failed its check: the first issue, at its
 * path within the new document, as the budget's own validation words it.
 */
function recordMessage(error: unknown, at: readonly (string | number)[]): never {
  if (error instanceof SchemaFailure && error.issues.length > 0) {
    const issue = error.issues[0]!;
    throw new Error(issueSentence({ ...issue, path: [...at, ...issue.path] } as SchemaIssue));
  }
  throw error;
}

/** Sums per earlier receipt of the same shop around this date. */
function earlierReceiptSums(budget: BudgetDocument, merchantKey: string, date: string): Map<string, number> {
  const window = receiptWindow(date);
  const keys = new Map<string, string>();
  const sums = new Map<string, number>();
  for (const entry of budget.transactions) {
    if (!entry.receiptId || !inWindow(entry.date, window)) continue;
    const merchant = entry.merchant ?? "";
    let key = keys.get(merchant);
    if (key === undefined) {
      key = matchKey(merchant);
      keys.set(merchant, key);
    }
    if (key !== merchantKey) continue;
    sums.set(entry.receiptId, (sums.get(entry.receiptId) ?? 0) + (entryCents(entry) ?? 0));
  }
  return sums;
}

function uniqueTags(...lists: readonly (readonly string[])[]): string[] {
  const seen = new Set<string>();
  for (const list of lists) for (const tag of list) seen.add(tag);
  return [...seen];
}

/**
 * The budget with the receipt posted. With a payment id, the matched payment
 * is replaced by the receipt's entries, which keep its id (first line), date,
 * source and tags and add up to its amount; without one, the entries are
 * added. Allow repeat posts a receipt that looks like one already saved.
 * Fails with one sentence and changes nothing.
 */
export function recordReceipt(
  budget: BudgetDocument,
  draft: ReceiptDraft,
  paymentId = "",
  allowRepeat = false,
): BudgetDocument {
  const merchant = draft.merchant.trim();
  if (merchant.length < 1 || merchant.length > maxMerchantLength || !isValidDate(draft.date)) {
    throw new Error(merchantDateMessage);
  }
  if (draft.lines.length < 1 || draft.lines.length > maxReceiptLines) throw new Error(lineCountMessage);

  const totals = receiptTotals(draft);
  if (totals.total <= 0 || totals.difference !== 0) throw new Error(totalMismatchMessage);
  if (totals.cardDifference !== 0) throw new Error(prepaidBalanceMessage);
  if (totals.invalidAdjustment || totals.posted <= 0) throw new Error(adjustmentMessage);

  let payment: Transaction | undefined;
  if (paymentId) {
    payment = matchPayments(budget, draft).find((entry) => entry.id === paymentId);
    if (!payment) throw new Error(paymentChangedMessage);
  }

  if (!allowRepeat) {
    for (const sum of earlierReceiptSums(budget, matchKey(merchant), draft.date).values()) {
      if (sum === totals.total || (draft.prepaid && sum === totals.remaining)) throw new Error(repeatReceiptMessage);
    }
  }

  const receiptId = newId();
  const categories: Category[] = [...budget.categories];
  const byName = new Map<string, Category>();
  for (const category of categories) {
    const name = category.name.toLowerCase();
    if (category.type === "expense" && !byName.has(name)) byName.set(name, category);
  }

  const kept = payment ? budget.transactions.filter((entry) => entry !== payment) : budget.transactions;
  const paymentTags = payment?.tags ?? [];
  const sourceId = payment ? payment.sourceId ?? payment.id : undefined;
  const entries: Transaction[] = [];

  draft.lines.forEach((line, index) => {
    const categoryName = line.category.trim();
    const description = line.description.trim();
    if (!categoryName || !description) throw new Error(itemFieldsMessage);
    const cents = totals.allocated[index]!;
    if (cents < 1) throw new Error(zeroItemMessage);

    let category = byName.get(categoryName.toLowerCase());
    if (!category) {
      const at = ["categories", categories.length];
      try {
        category = categorySchema.parse({
          id: newId(),
          name: categoryName,
          type: "expense",
          color: receiptCategoryColors[categories.length % receiptCategoryColors.length],
        });
      } catch (error) {
        recordMessage(error, at);
      }
      categories.push(category);
      byName.set(category.name.toLowerCase(), category);
    }

    const itemCode = line.itemCode?.trim() ?? "";
    const barcode = validBarcode(line.barcode ?? "");
    const person = (line.person ?? "").trim();
    const tags = uniqueTags(
      paymentTags,
      (line.tags ?? []).map((tag) => tag.trim()).filter((tag) => tag !== ""),
    );
    const fields = {
      id: index === 0 && payment ? payment.id : newId(),
      type: "expense",
      amount: fromCents(cents),
      date: payment ? payment.date : draft.date,
      description: `${merchant} · ${description}`,
      category: category.id,
      merchant,
      receiptId,
      ...(itemCode ? { itemCode } : {}),
      ...(barcode ? { barcode } : {}),
      ...(sourceId !== undefined ? { sourceId } : {}),
      ...(person ? { person } : {}),
      ...(tags.length > 0 ? { tags } : {}),
    };
    const record = index === 0 && payment ? { ...payment, ...fields } : fields;
    try {
      entries.push(transactionSchema.parse(record));
    } catch (error) {
      recordMessage(error, ["transactions", kept.length + index]);
    }
  });

  const document: BudgetDocument = { ...budget, categories, transactions: [...kept, ...entries] };
  // Every entry id unique across transactions and schedules, every category
  // present with the entry's type, then the whole-budget check.
  return checkLedgerEntries(document);
}
