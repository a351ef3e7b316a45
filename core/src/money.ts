// Money helpers. Amounts travel as ordinary numbers in currency units, but
// every sum and difference is worked out in whole cents so that long totals
// never drift (0.1 + 0.2 is exactly 0.3 here).

/** Largest cent count a double holds exactly (2^53 − 1). */
export const maxSafeCents = Number.MAX_SAFE_INTEGER;

/** The largest amount a single entry may carry. */
export const maxAmount = 1_000_000_000;

/**
 * Failure of money arithmetic: a non-finite amount or a total outside the
 * exact integer range. Distinct from plain errors and schema failures so that
 * callers can tell them apart.
 */
export class MoneyRangeError extends RangeError {
  constructor(message: string) {
    super(message);
    this.name = "MoneyRangeError";
  }
}

export const finiteAmountMessage = "Enter a finite amount.";
export const amountTooLargeMessage = "Amount is too large.";
export const totalTooLargeMessage = "Total is too large.";
export const amountFormatMessage = "Use a number with up to two decimal places.";
export const amountRangeMessage = "Enter an amount between 0.01 and 1,000,000,000.";

/**
 * Converts an amount to integer cents by shifting the decimal point of its
 * shortest text form two places, never by multiplying the double: 1.005
 * becomes exactly 100.5 and rounds to 101. Halves round away from zero, and
 * a negative amount that rounds to nothing gives 0, never −0.
 */
export function toCents(amount: number): number {
  if (!Number.isFinite(amount)) throw new MoneyRangeError(finiteAmountMessage);
  const magnitude = Math.abs(amount);
  // Shortcut for the common case, an amount with at most two decimals: when
  // the cent count divided by 100 gives the amount back, and the amount is
  // small enough that neighbouring doubles lie far closer than a cent, the
  // shortest text of the amount is exactly that cent count shifted, so the
  // decimal shift below would give the same integer.
  if (magnitude < 1e13) {
    const cents = Math.round(magnitude * 100);
    if (cents / 100 === magnitude) return cents === 0 ? 0 : amount < 0 ? -cents : cents;
  }
  const text = String(magnitude);
  const e = text.indexOf("e");
  const mantissa = e < 0 ? text : text.slice(0, e);
  const exponent = e < 0 ? 0 : Number(text.slice(e + 1));
  const shifted = Number(`${mantissa}e${exponent + 2}`);
  // The magnitude is never negative, so Math.round takes halves upward.
  const rounded = Math.round(shifted);
  if (!Number.isSafeInteger(rounded)) throw new MoneyRangeError(amountTooLargeMessage);
  if (rounded === 0) return 0;
  return amount < 0 ? -rounded : rounded;
}

/** Converts integer cents back to currency units (12345 gives 123.45). */
export function fromCents(cents: number): number {
  if (!Number.isSafeInteger(cents)) throw new MoneyRangeError(totalTooLargeMessage);
  if (cents === 0) return 0;
  return cents / 100;
}

export function addAmounts(a: number, b: number): number {
  return fromCents(toCents(a) + toCents(b));
}

export function subtractAmounts(a: number, b: number): number {
  return fromCents(toCents(a) - toCents(b));
}

export function sumAmounts(amounts: readonly number[]): number {
  let cents = 0;
  for (const amount of amounts) cents += toCents(amount);
  return fromCents(cents);
}

/** True for a finite amount above 0, at most 1,000,000,000, with at most two decimals. */
export function isAcceptableAmount(value: unknown): value is number {
  if (typeof value !== "number" || !Number.isFinite(value)) return false;
  if (value <= 0 || value > maxAmount) return false;
  return fromCents(toCents(value)) === value;
}

const amountPattern = /^(?:\d+|\d*\.\d{1,2}|\d+\.)$/;

/** Reads an amount the user typed: digits with an optional point and up to two decimals. */
export function parseAmount(text: string): number {
  const trimmed = text.trim();
  if (!amountPattern.test(trimmed)) throw new Error(amountFormatMessage);
  const value = Number(trimmed);
  if (!(value > 0 && value <= maxAmount)) throw new Error(amountRangeMessage);
  return value;
}

const moneyFormats = new Map<string, Intl.NumberFormat>();
// Made on first use, like the currency formats: the first number format
// loads the platform's locale data, which a start that shows no amount (the
// empty overview) should not wait for.
let plainFormat: Intl.NumberFormat | undefined;

function moneyFormat(locale: string, currency: string): Intl.NumberFormat {
  const key = `${locale}\u0000${currency}`;
  let format = moneyFormats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, {
      style: "currency",
      currency,
      minimumFractionDigits: 2,
      maximumFractionDigits: 2,
    });
    moneyFormats.set(key, format);
  }
  return format;
}

/**
 * Formats a value as currency with exactly two decimals. A currency code or
 * locale that the platform refuses falls back to the code, a no-break space
 * and the value with two fixed decimals, so one bad setting cannot break
 * every money display.
 */
export function formatMoney(value: number, locale = "en-US", currency = "USD"): string {
  try {
    return moneyFormat(locale, currency).format(value);
  } catch {
    plainFormat ??= new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2, useGrouping: false });
    return `${currency}\u00a0${plainFormat.format(value)}`;
  }
}
