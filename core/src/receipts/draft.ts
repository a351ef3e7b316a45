// The receipt draft: what reading a receipt gives and what the editor and
// posting work on. Money stays text while the user edits it; every sum is
// taken in integer cents through amountCents.

import { fromCents, parseAmount, toCents } from "../money";

/** Who issued a card that paid part of the receipt. */
export type PrepaidLabel = "Shop Card" | "Gift card" | "Store credit";

/** A payment by a card that the shop itself issued. */
export interface PrepaidCard {
  label: PrepaidLabel;
  /** The sum paid by such cards, as money text. */
  amount: string;
  /** The printed balance: what the receipt shows as still due after the card. */
  remaining?: string;
}

/** One bought item. */
export interface ReceiptLine {
  description: string;
  /** The item's price as money text. */
  amount: string;
  /** The shop's item number, 3 to 14 digits. */
  itemCode?: string;
  /** A product barcode that passes validBarcode. */
  barcode?: string;
  /** The sum of the discounts tied to this item, as money text. */
  discount?: string;
  /** The name of an expense category; empty for no suggestion. */
  category: string;
  person: string;
  tags: string[];
  /** The suggestion came from an earlier receipt. */
  learned?: boolean;
}

/** The draft of one receipt. */
export interface ReceiptDraft {
  merchant: string;
  /** "YYYY-MM-DD", or empty when no date was found. */
  date: string;
  /** The printed total with two decimals, or empty. */
  total: string;
  /** All discounts read, item-tied ones included, or empty. */
  discount: string;
  /** The taxes read, or empty. */
  tax: string;
  lines: ReceiptLine[];
  /** The total was worked out from the subtotal and tax, not printed legibly. */
  subtotalVerified?: boolean;
  prepaid?: PrepaidCard;
  /** Post only what was left to pay after the prepaid card. */
  recordRemaining?: boolean;
}

/**
 * The first `length` UTF-16 code units of a text, one fewer when the cut
 * would split a surrogate pair: half a character would be stored as a lone
 * surrogate, which UTF-8 files cannot hold.
 */
export function cutText(text: string, length: number): string {
  if (text.length <= length) return text;
  const code = text.charCodeAt(length - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? length - 1 : length);
}

/** The most items one receipt may hold. */
export const maxReceiptLines = 500;
/** The longest description of one receipt item. */
export const maxReceiptLineDescription = 500;

const zeroTexts = new Set(["", "0", "0.0", "0.00"]);

/**
 * Money text to integer cents. Blank text and a written zero give 0; any
 * other text must be a plain amount from 0.01 to 1,000,000,000 with at most
 * two decimals, and fails with the amount parser's message otherwise.
 */
export function amountCents(text: string): number {
  const trimmed = text.trim();
  if (zeroTexts.has(trimmed)) return 0;
  return toCents(parseAmount(trimmed));
}

/**
 * Integer cents to money text with exactly two decimals (2957 gives
 * "29.57"). The text is cut from the integer's own digits, so even the
 * largest safe totals keep their last cent.
 */
export function centsText(cents: number): string {
  fromCents(cents); // refuses anything that is not a safe integer
  const digits = String(Math.abs(cents)).padStart(3, "0");
  const sign = cents < 0 ? "-" : "";
  return `${sign}${digits.slice(0, -2)}.${digits.slice(-2)}`;
}
