import { describe, expect, test } from "vitest";
import { amountCents, centsText, type ReceiptDraft, type ReceiptLine } from "./draft";
import { receiptTotals } from "./allocation";

function line(amount: string, discount?: string): ReceiptLine {
  return { description: "Item", amount, ...(discount ? { discount } : {}), category: "Groceries", person: "", tags: [] };
}

function draft(fields: Partial<ReceiptDraft>): ReceiptDraft {
  return { merchant: "Shop", date: "2025-03-04", total: "", discount: "", tax: "", lines: [], ...fields };
}

describe("amountCents and centsText", () => {
  test.each([
    ["", 0],
    ["  ", 0],
    ["0", 0],
    [" 0.0 ", 0],
    ["0.00", 0],
    ["29.57", 2957],
    [".5", 50],
    ["1000000000", 100_000_000_000],
  ])("amountCents(%j) is %d", (text, cents) => {
    expect(amountCents(text)).toBe(cents);
  });

  test.each([
    ["1.234", "Use a number with up to two decimal places."],
    ["1,00", "Use a number with up to two decimal places."],
    ["-1", "Use a number with up to two decimal places."],
    ["00", "Enter an amount between 0.01 and 1,000,000,000."],
    ["1000000000.01", "Enter an amount between 0.01 and 1,000,000,000."],
  ])("amountCents(%j) fails", (text, message) => {
    expect(() => amountCents(text)).toThrow(message);
  });

  test.each([
    [2957, "29.57"],
    [5, "0.05"],
    [0, "0.00"],
    [-250, "-2.50"],
    [100_000_000_000, "1000000000.00"],
    // Division by 100 would round these to a neighbouring cent.
    [9_007_199_254_740_991, "90071992547409.91"],
    [4_503_599_627_370_497, "45035996273704.97"],
  ])("centsText(%d) is %j", (cents, text) => {
    expect(centsText(cents)).toBe(text);
  });

  test.each([1.5, 9_007_199_254_740_992, Number.NaN])("centsText(%d) fails", (cents) => {
    expect(() => centsText(cents)).toThrow("Total is too large.");
  });
});

describe("receiptTotals", () => {
  test("the example receipt spreads tax and discount by the largest remainder", () => {
    const totals = receiptTotals(draft({
      lines: [line("6.99"), line("19.99"), line("2.99")],
      discount: "2.00",
      tax: "1.60",
      total: "29.57",
    }));
    expect(totals).toEqual({
      subtotal: 2997,
      tax: 160,
      discount: 200,
      linkedDiscount: 0,
      prepaid: 0,
      remaining: 2957,
      cardDifference: 0,
      invalidAdjustment: false,
      expected: 2957,
      total: 2957,
      posted: 2957,
      allocated: [690, 1972, 295],
      difference: 0,
    });
  });

  test("an item's own discount comes off that item before the spread", () => {
    const totals = receiptTotals(draft({
      lines: [line("3.49"), line("8.00", "1.00")],
      discount: "1.00",
      tax: "0.84",
      total: "11.33",
    }));
    expect(totals).toMatchObject({ linkedDiscount: 100, allocated: [377, 756], difference: 0 });
  });

  test("equal rests give the extra cent to the first line", () => {
    const totals = receiptTotals(draft({ lines: [line("1.00"), line("1.00")], tax: "0.01", total: "2.01" }));
    expect(totals.allocated).toEqual([101, 100]);
  });

  const shopCard = (remaining: string, recordRemaining: boolean) =>
    draft({
      lines: [line("4.99"), line("1.99")],
      tax: "0.50",
      total: "7.48",
      prepaid: { label: "Shop Card", amount: "5.00", remaining },
      recordRemaining,
    });

  test.each([
    ["the whole total", false, 748, [535, 213]],
    ["only the rest after the card", true, 248, [177, 71]],
  ])("a shop card, posting %s", (_, recordRemaining, posted, allocated) => {
    const totals = receiptTotals(shopCard("2.48", recordRemaining));
    expect(totals).toMatchObject({ prepaid: 500, remaining: 248, cardDifference: 0, posted, allocated });
    expect(totals.allocated.reduce((a, b) => a + b, 0)).toBe(posted);
  });

  test("a printed balance that disagrees gives the card difference; a blank one none", () => {
    expect(receiptTotals(shopCard("2.50", false)).cardDifference).toBe(2);
    expect(receiptTotals(shopCard("  ", false)).cardDifference).toBe(0);
  });

  test.each<[string, Partial<ReceiptDraft>]>([
    ["an item discount equal to its price", { lines: [line("2.00", "2.00"), line("3.00")], discount: "2.00", total: "3.00" }],
    ["item discounts above all discounts", { lines: [line("2.00", "1.00")], discount: "0.50", total: "1.50" }],
    ["a card above the total", { lines: [line("2.00")], total: "2.00", prepaid: { label: "Gift card", amount: "3.00" } }],
    ["only the rest, without a card", { lines: [line("2.00")], total: "2.00", recordRemaining: true }],
    ["only the rest, when the card paid everything", {
      lines: [line("2.00")], total: "2.00", recordRemaining: true, prepaid: { label: "Gift card", amount: "2.00" },
    }],
  ])("%s cannot be spread", (_, fields) => {
    const totals = receiptTotals(draft(fields));
    expect(totals.invalidAdjustment).toBe(true);
    expect(totals.allocated.every((cents) => cents === 0)).toBe(true);
  });

  test("amounts near 1,000,000,000 are spread exactly", () => {
    const lines = [line("700000000.00"), line("299999999.99"), line("0.03")];
    const totals = receiptTotals(draft({ lines, tax: "0.04", discount: "0.07", total: "999999999.99" }));
    expect(totals.difference).toBe(0);
    expect(totals.allocated).toEqual([69_999_999_998, 29_999_999_998, 3]);
    expect(totals.allocated.reduce((a, b) => a + b, 0)).toBe(99_999_999_999);
  });

  test("fails on the first bad amount text", () => {
    expect(() => receiptTotals(draft({ lines: [line("1.234")], total: "1.23" }))).toThrow(
      "Use a number with up to two decimal places.",
    );
    expect(() => receiptTotals(draft({ lines: [line("1.00")], total: "x" }))).toThrow(
      "Use a number with up to two decimal places.",
    );
    expect(() => receiptTotals(draft({ lines: [line("1.00")], prepaid: { label: "Gift card", amount: "1", remaining: "0.001" } }))).toThrow(
      "Use a number with up to two decimal places.",
    );
  });

  test("no lines spread nothing", () => {
    expect(receiptTotals(draft({ total: "1.00" })).allocated).toEqual([]);
  });
});
