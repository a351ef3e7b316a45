// A receipt's sums in integer cents, and the spread of tax and order-level
// discounts over its items so that the shares add up exactly to what was
// paid.

import { amountCents, type ReceiptDraft } from "./draft";

/** Every sum in integer cents; `allocated` has one share per line, in order. */
export interface ReceiptTotals {
  /** The sum of the lines' prices. */
  subtotal: number;
  tax: number;
  /** All discounts, item-tied ones included. */
  discount: number;
  /** The sum of the lines' own discounts. */
  linkedDiscount: number;
  /** The prepaid card's amount, 0 without a card. */
  prepaid: number;
  /** `total` minus `prepaid`. */
  remaining: number;
  /** The card's printed balance minus `remaining`; 0 without a printed balance. */
  cardDifference: number;
  /** The discounts or the card payment cannot be spread. */
  invalidAdjustment: boolean;
  /** `subtotal` plus `tax` minus `discount`. */
  expected: number;
  /** The printed total. */
  total: number;
  /** What will be posted: `remaining` when only the rest is recorded, else `total`. */
  posted: number;
  allocated: number[];
  /** `total` minus `expected`. */
  difference: number;
}

/**
 * Shares of `amount` in proportion to `weights` (all positive) by the
 * largest-remainder method: each share is rounded down, and the cents left
 * over go one each to the largest remainders, the earlier line first among
 * equals. The products can exceed 2^64, so the arithmetic is on big integers.
 */
function spread(weights: readonly number[], amount: number): number[] {
  const total = weights.reduce((sum, weight) => sum + BigInt(weight), 0n);
  const whole = BigInt(amount);
  const shares: number[] = [];
  const rests: bigint[] = [];
  let given = 0;
  for (const weight of weights) {
    const product = BigInt(weight) * whole;
    const share = Number(product / total);
    shares.push(share);
    rests.push(product % total);
    given += share;
  }
  const order = weights.map((_, index) => index);
  order.sort((a, b) => (rests[a]! > rests[b]! ? -1 : rests[a]! < rests[b]! ? 1 : a - b));
  for (let i = 0; i < amount - given; i += 1) shares[order[i]!]! += 1;
  return shares;
}

/**
 * The receipt's sums and each line's share of what is posted. Fails with
 * the amount message when any money text of the draft is not a valid
 * amount.
 */
export function receiptTotals(draft: ReceiptDraft): ReceiptTotals {
  const prices = draft.lines.map((line) => amountCents(line.amount));
  const tax = amountCents(draft.tax);
  const discount = amountCents(draft.discount);
  const total = amountCents(draft.total);
  const nets = draft.lines.map((line, index) => prices[index]! - amountCents(line.discount ?? ""));
  const subtotal = prices.reduce((sum, cents) => sum + cents, 0);
  const netSum = nets.reduce((sum, cents) => sum + cents, 0);
  const linkedDiscount = subtotal - netSum;

  const prepaid = draft.prepaid ? amountCents(draft.prepaid.amount) : 0;
  const remaining = total - prepaid;
  const onlyRemaining = draft.recordRemaining === true;
  const posted = onlyRemaining ? remaining : total;
  const expected = subtotal + tax - discount;
  const toSpread = onlyRemaining ? expected - prepaid : expected;
  const printedBalance = draft.prepaid?.remaining;
  const cardDifference =
    printedBalance !== undefined && printedBalance.trim() !== "" ? amountCents(printedBalance) - remaining : 0;

  const invalidAdjustment =
    discount < linkedDiscount ||
    nets.some((net) => net <= 0) ||
    prepaid > total ||
    (onlyRemaining && (prepaid === 0 || remaining <= 0));

  const allocated =
    !invalidAdjustment && netSum > 0 && toSpread > 0 ? spread(nets, toSpread) : nets.map(() => 0);

  return {
    subtotal,
    tax,
    discount,
    linkedDiscount,
    prepaid,
    remaining,
    cardDifference,
    invalidAdjustment,
    expected,
    total,
    posted,
    allocated,
    difference: total - expected,
  };
}
