// Reading the text of one till receipt into a draft: merchant, date, items
// with suggested categories, tax, discounts, the printed total and any
// payment by shop card, gift card or store credit. One pass over the lines.

import type { BudgetDocument } from "../records";
import {
  amountCents,
  centsText,
  cutText,
  maxReceiptLineDescription,
  maxReceiptLines,
  type PrepaidCard,
  type PrepaidLabel,
  type ReceiptDraft,
  type ReceiptLine,
} from "./draft";
import { findReceiptDate, splitReceiptLines } from "./lines";
import { dueLabel, labelKey, paymentLabel, priceCents, pricePattern, subtotalLabel, summaryLabel, taxLabel, totalLabel } from "./patterns";
import { learnCategories, validBarcode } from "./suggestions";

export const receiptTooLongMessage = "Choose one receipt at a time.";
export const tooManyItemsMessage = "Use at most 500 items per receipt.";

/** The longest receipt text that is read. */
export const maxReceiptText = 60_000;
/** Longer lines are not examined. */
const maxLineLength = 1_024;
const maxPriceCents = 100_000_000_000;

const costco = /\bcostco\b/i;
const merchantShape = /^\p{L}[\p{L} .&'’-]{1,80}$/u;
const notMerchant = /^(?:receipt|thank you|welcome|subtotal|sub total|total|tax|amount|invoice|cashier)\b/i;
const cardKey = /^(?:costco )?(shop card|gift card|giftcard|store credit)(?: |$)/;
const cardPaid = /paid|tender|redeem|applied/;
const bareCards = new Set(["shop card", "gift card", "costco shop card", "store credit"]);
const unitPrice = /\s@\s/;
const memberNumber = /^member(ship)?\s*(#|no|id)/i;
const totalWord = /\btotal\b/;
const discountPrice = /[()-]|cr/i;
const discountWords = /\b(?:coupon|discount|instant savings|markdown|promo savings|mfr cpn)\b/i;
const discountCode = /\/\s*(\d{3,14})(?!\d)/;
const itemShape = /^(?:(?:[A-Z]|SKU|UPC|EAN|GTIN|ITEM)\s*#?\s+)?#?(\d{3,14})\s+(.+)$/i;
const barcodeLabel = /^(?:UPC|EAN|GTIN)\b/i;
const letter = /\p{L}/u;

function findMerchant(lines: readonly string[]): string {
  if (costco.test(lines.slice(0, 6).join(" "))) return "Costco";
  return lines.slice(0, 5).find((line) => merchantShape.test(line) && !notMerchant.test(line)) ?? "";
}

function cardLabel(kind: string): PrepaidLabel {
  if (kind === "shop card") return "Shop Card";
  if (kind === "store credit") return "Store credit";
  return "Gift card";
}

/**
 * Reads a receipt text against the current budget, whose earlier receipts
 * and categories drive the category suggestions. Fails only on the two
 * limits; anything else the reader cannot use is skipped.
 */
export function parseReceipt(text: string, budget: Pick<BudgetDocument, "categories" | "transactions">): ReceiptDraft {
  if (text.length > maxReceiptText) throw new Error(receiptTooLongMessage);
  const lines = splitReceiptLines(text);
  const merchant = findMerchant(lines);
  const draft: ReceiptDraft = {
    merchant,
    date: findReceiptDate(text),
    total: "",
    discount: "",
    tax: "",
    lines: [],
  };
  const suggest = learnCategories(budget);

  let taxSum = 0;
  let discountSum = 0;
  let subtotal: number | undefined;
  let taxSeen = false;
  let totalSeen = false;
  let cardSum = 0;
  let card: PrepaidLabel | undefined;
  let afterCardDue: number | undefined;
  let afterCardSubtotal: number | undefined;
  let afterCardTax: number | undefined;
  const byCode = new Map<string, ReceiptLine>();

  for (const line of lines) {
    if (line.length > maxLineLength) continue;
    const price = pricePattern.exec(line);
    if (!price || price.index === 0) continue;

    const label = line.slice(0, price.index);
    const key = labelKey(label);
    const priceText = price[1]!;
    const cents = priceCents(priceText);
    if (!Number.isSafeInteger(cents) || cents > maxPriceCents) continue;

    const isTotal = totalLabel.test(key);
    const isDue = dueLabel.test(key);
    const isSubtotal = subtotalLabel.test(key);
    const isTax = taxLabel.test(key);
    // A colon that is not a decimal point is a clock time (12:30).
    if (priceText.includes(":") && !isTotal && !isDue && !isSubtotal && !isTax) continue;

    if (isTotal || isDue) {
      if (!draft.total && cardSum === 0) {
        draft.total = centsText(cents);
      } else if (cardSum !== 0 && cents !== amountCents(draft.total)) {
        afterCardDue = cents;
      }
      totalSeen = true;
      continue;
    }
    if (isSubtotal) {
      if (cardSum !== 0) afterCardSubtotal = cents;
      else if (!totalSeen) subtotal = cents;
      continue;
    }
    if (isTax) {
      // A "total tax" line repeats the tax lines above it.
      const repeatsTax = key.startsWith("total tax");
      if (cardSum !== 0 && afterCardSubtotal !== undefined) {
        if (afterCardTax === undefined || !repeatsTax) afterCardTax = (afterCardTax ?? 0) + cents;
      } else if (!totalSeen && (!taxSeen || !repeatsTax)) {
        taxSum += cents;
        taxSeen = true;
      }
      continue;
    }
    if (subtotal !== undefined && taxSeen && totalWord.test(key)) continue;

    const cardMatch = cardKey.exec(key);
    if (cardMatch && (totalSeen || subtotal !== undefined || cardPaid.test(key))) {
      totalSeen = true;
      if (cents !== 0 && !key.includes("balance") && !key.includes("remaining")) {
        cardSum += cents;
        card = cardLabel(cardMatch[1]!);
      }
      continue;
    }

    if (
      cents === 0 ||
      totalSeen ||
      paymentLabel.test(key) ||
      summaryLabel.test(key) ||
      bareCards.has(key) ||
      unitPrice.test(label) ||
      memberNumber.test(label)
    ) {
      continue;
    }

    if (discountPrice.test(priceText) || label.startsWith("-") || discountWords.test(label)) {
      discountSum += cents;
      const code = discountCode.exec(label);
      const item = code ? byCode.get(code[1]!) : undefined;
      if (item) item.discount = centsText(amountCents(item.discount ?? "") + cents);
      continue;
    }

    const item = itemShape.exec(label);
    const itemCode = item ? item[1]! : undefined;
    const description = cutText((item ? item[2]! : label).trim(), maxReceiptLineDescription);
    if (!description || !letter.test(description)) continue;
    if (draft.lines.length >= maxReceiptLines) throw new Error(tooManyItemsMessage);

    const barcode =
      itemCode !== undefined && (itemCode.length >= 12 || barcodeLabel.test(label))
        ? validBarcode(itemCode)
        : "";
    const suggestion = suggest(description, merchant, itemCode, barcode);
    const lineBarcode = suggestion.barcode ?? barcode;
    const receiptLine: ReceiptLine = {
      description: suggestion.description ?? description,
      amount: centsText(cents),
      ...(itemCode !== undefined ? { itemCode } : {}),
      ...(lineBarcode ? { barcode: lineBarcode } : {}),
      category: suggestion.category,
      person: suggestion.person,
      tags: suggestion.tags,
      ...(suggestion.learned ? { learned: true } : {}),
    };
    if (itemCode !== undefined) byCode.set(itemCode, receiptLine);
    draft.lines.push(receiptLine);
  }

  if (taxSum !== 0) draft.tax = centsText(taxSum);
  if (discountSum !== 0) draft.discount = centsText(discountSum);
  if (cardSum !== 0 && card) {
    if (afterCardDue === undefined && afterCardSubtotal !== undefined && afterCardTax !== undefined) {
      afterCardDue = afterCardSubtotal + afterCardTax;
    }
    if (
      !draft.total &&
      subtotal !== undefined &&
      taxSeen &&
      afterCardDue !== undefined &&
      subtotal + taxSum === afterCardDue + cardSum
    ) {
      draft.total = centsText(subtotal + taxSum);
      draft.subtotalVerified = true;
    }
    const prepaid: PrepaidCard = { label: card, amount: centsText(cardSum) };
    if (afterCardDue !== undefined) prepaid.remaining = centsText(afterCardDue);
    draft.prepaid = prepaid;
  }
  return draft;
}
