import { describe, expect, test } from "vitest";
import { findReceiptDate, splitReceiptLines } from "./lines";
import { labelKey, priceCents, pricePattern } from "./patterns";

describe("splitReceiptLines", () => {
  test.each<[string, string, string[]]>([
    ["cleans spaces, tabs and empty lines", "  Milk \t\t 6.99  \r\n\r\n\rEggs   3.49\n", ["Milk 6.99", "Eggs 3.49"]],
    ["collapses every other kind of white space too", "Milk\v\f\u2028 \u1680\uFEFF6.99", ["Milk 6.99"]],
    ["normalises dashes and compatibility forms", "Coupon \u22122.00\nTea \u20131.00\nＴｅａ　１.００", ["Coupon -2.00", "Tea -1.00", "Tea 1.00"]],
    ["drops a colon between a label and its price", "TOTAL:   12.00\nTax:$1.00\nCoupon:-2.00\nNote: call us", ["TOTAL 12.00", "Tax $1.00", "Coupon -2.00", "Note: call us"]],
    ["keeps a colon that does not follow a letter", "12:30 PM", ["12:30 PM"]],
    ["joins a lone price to the label above", "Apples\n3.49\nPears\n$ 2.00 T", ["Apples 3.49", "Pears $ 2.00 T"]],
    ["never to a line that already has a price", "Apples 1.00\n3.49", ["Apples 1.00", "3.49"]],
    ["never to a line without letters", "1234\n3.49", ["1234", "3.49"]],
    ["never to a member, phone, auth, ref, seq or address line", "Member 123\n3.49\nCall phone us\n1.00\nSEQ 88\n2.00", [
      "Member 123", "3.49", "Call phone us", "1.00", "SEQ 88", "2.00",
    ]],
    ["a listed word only counts as a whole word within ten characters", "Preferred shopper club membership\n3.49\nReference\n1.00", [
      "Preferred shopper club membership 3.49", "Reference 1.00",
    ]],
    ["never to a starred line, but a leading run of stars and a space is ignored", "**Note\n3.49\n*** Apples\n1.00", [
      "**Note", "3.49", "*** Apples 1.00",
    ]],
  ])("%s", (_, text, lines) => {
    expect(splitReceiptLines(text)).toEqual(lines);
  });

  test("a previous line of 600 characters takes no price", () => {
    const long = `A${"b".repeat(598)}`;
    expect(splitReceiptLines(`${long}\n3.49`)).toEqual([`${long} 3.49`]);
    const tooLong = `${long}c`;
    expect(splitReceiptLines(`${tooLong}\n3.49`)).toEqual([tooLong, "3.49"]);
  });
});

describe("findReceiptDate", () => {
  test.each([
    ["2024-03-05 10:00", "2024-03-05"],
    ["Date 2024/3/5", "2024-03-05"],
    ["03/04/25 12:30", "2025-03-04"],
    ["3.4.2025", "2025-03-04"],
    ["12-31-1999", "1999-12-31"],
    ["0305-2024", "2024-03-05"],
    ["1231/2030", "2030-12-31"],
    // Year first wins over month first, month first over packed.
    ["03/04/25 then 2024-01-02", "2024-01-02"],
    ["0305-2024 then 01/02/2023", "2023-01-02"],
    // A first choice that is no real day gives no date.
    ["2024-13-45 then 03/04/25", ""],
    ["02/30/2024", ""],
    ["31/12/2024", ""],
    ["1899-12-31", ""],
    ["no date here", ""],
  ])("%j gives %j", (text, date) => {
    expect(findReceiptDate(text)).toBe(date);
  });
});

describe("pricePattern", () => {
  test.each<[string, string | null, number | null, string]>([
    ["Milk 6.99", "6.99", 699, "Milk"],
    ["Milk 6.99 TX", "6.99 ", 699, "Milk"],
    ["Milk $ 6.99 *", "$ 6.99 ", 699, "Milk"],
    ["Total 12,99", "12,99", 1299, "Total"],
    ["Total 12:99", "12:99", 1299, "Total"],
    ["Total 1,234.56", "1,234.56", 123456, "Total"],
    ["Total 1,234,567,890.12", "1,234,567,890.12", 123456789012, "Total"],
    ["Coupon 1.00-", "1.00-", 100, "Coupon"],
    ["Coupon (1.00)", "(1.00)", 100, "Coupon"],
    ["Coupon - 1.00", "- 1.00", 100, "Coupon"],
    ["Refund 2.00 CR", "2.00 CR", 200, "Refund"],
    ["Total 1,299", null, null, ""],
    ["Total 12. 99", "12. 99", 1299, "Total"],
    ["Total 12.9", null, null, ""],
    ["Milk 6.99 ABC", null, null, ""],
    ["Item 12345678901.00", null, null, ""],
  ])("%j", (line, priceText, value, label) => {
    const match = pricePattern.exec(line);
    if (priceText === null) {
      expect(match).toBeNull();
      return;
    }
    expect(match?.[1]).toBe(priceText);
    expect(priceCents(priceText)).toBe(value);
    expect(line.slice(0, match!.index)).toBe(label);
  });
});

describe("labelKey", () => {
  test.each([
    ["** TOTAL **", "total"],
    ["T0TAL", "total"],
    ["TO TAL DUE", "total due"],
    ["TOTALLY", "totally"],
    ["TAX 10%", "tax 10"],
    ["F00D 100", "food 100"],
    ["Item 0A", "item oa"],
    ["Item 10X", "item 10x"],
  ])("%j gives %j", (label, key) => {
    expect(labelKey(label)).toBe(key);
  });
});
