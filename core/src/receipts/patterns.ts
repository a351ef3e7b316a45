// The patterns shared by the receipt reader: the price at a line's end, the
// label key, and the label classes that tell totals, dues, taxes, payments and
// summary lines from items. Label patterns run on keys, which are lower case.

import { matchKey } from "./suggestions";

/**
 * A price ending the line, followed at most by a one- or two-letter tax flag
 * or an asterisk. Group 1 is the price text; the match begins at the
 * whitespace before it (or at the line's start), and what comes before the
 * match is the line's label. Meant for lines from splitReceiptLines, whose
 * white-space runs are single spaces: on raw text with long runs of white
 * space the pattern backtracks heavily.
 */
export const pricePattern =
  /(?:^|\s)([-(]?\s*\$?\s*-?\s*(?:\d{1,3}(?:,\d{3})+|\d{1,10})[.,:]\s*\d{2}\s*(?:-|\)|CR\b)?)\s*(?:[A-Z]{1,2}|\*)?$/i;

export const totalLabel =
  /^(?:(?:grand|sale|net|order|purchase|transaction|final) )?total(?: (?:due|amount|usd|sale|purchase|paid|incl tax|including tax))?$/;

export const dueLabel = /^(?:amount|balance) due$|^remaining due$|^to pay$/;

export const subtotalLabel = /^sub ?total\b/;

export const taxLabel = /^(?:(?:sales|local|state|county|total|city) )?tax(?: [\d. %]+)?$|^(?:vat|gst|hst|pst)\b/;

export const paymentLabel =
  /^(?:amount(?: (?:paid|tendered|charged|approved|usd))?$|cash\b|change\b|tender|visa\b|debit\b|credit\b|master ?card|amex|discover\b|card\b|auth|appr|payment|paid\b|balance\b|remaining balance|cashback|cash back|rounding|eft\b|bank card|purchase$|cardholder|transaction amount|total tender|total payment|total change|ebt\b|check tender|cashier|tip suggested)/;

export const summaryLabel =
  /^(?:sub ?total|items? sold|items? count|total items?|savings|total sav(?:ed|ings?)?|you saved|total disc(?:ounts?)?|number of items|member(ship)? (?:no|id|number)|rewards? balance|total coupons?|amount saved|taxable|tax exempt|total non taxable|instant savings total|non taxable|bob count)\b/;

/**
 * The value of a price text in integer cents, read straight from its
 * digits: only digits and separators count; a "," or ":" before the last two
 * digits is the decimal point, other commas group thousands (12,99 and 12:99
 * are 1299 cents; 1,234.56 is 123456).
 */
export function priceCents(priceText: string): number {
  const kept = priceText.replace(/[^\d.,:]/g, "");
  const whole = kept.slice(0, -3).replace(/,/g, "");
  return Number(`${whole}${kept.slice(-2)}`);
}

/** The label without leading or trailing runs of asterisks, trimmed. */
export function cleanLabel(label: string): string {
  return label.replace(/^\*+\s*/, "").replace(/\s*\*+$/, "").trim();
}

// A zero touching a letter but no other digit is a letter O misread by the
// recognition ("T0TAL"); a zero inside a number ("TAX 10%") stays a digit.
const misreadZeros = /(?<=\p{L})0+(?!\p{N})|(?<!\p{N})0+(?=\p{L})/gu;

/**
 * The key by which a line's label is classified: the cleaned label's match
 * key with misread zeros turned into "o", and a total split in two by the
 * recognition ("to tal") joined again.
 */
export function labelKey(label: string): string {
  const key = matchKey(cleanLabel(label)).replace(misreadZeros, (zeros) => "o".repeat(zeros.length));
  return key.startsWith("to tal") && (key.length === 6 || key.charAt(6) === " ")
    ? `total${key.slice(6)}`
    : key;
}
