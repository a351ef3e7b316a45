import { describe, expect, test } from "vitest";
import { emptyBudget, type BudgetDocument, type Transaction } from "../records";
import { parseReceipt } from "./reader";

const defaults = emptyBudget();
const read = (text: string, budget: BudgetDocument = defaults) => parseReceipt(text, budget);
const items = (text: string) => read(text).lines.map((line) => [line.description, line.amount]);

describe("parseReceipt", () => {
  test("the example receipt", () => {
    const text = "Costco\n03/04/25\nMilk 6.99\nBoys jeans 19.99\nBananas 2.99\nCoupon -2.00\nTax 1.60\nTotal 29.57\n";
    expect(read(text)).toEqual({
      merchant: "Costco",
      date: "2025-03-04",
      total: "29.57",
      discount: "2.00",
      tax: "1.60",
      lines: [
        { description: "Milk", amount: "6.99", category: "Groceries", person: "", tags: ["groceries"] },
        { description: "Boys jeans", amount: "19.99", category: "Boys’ clothing", person: "Boys", tags: ["clothing"] },
        { description: "Bananas", amount: "2.99", category: "Groceries", person: "", tags: ["groceries"] },
      ],
    });
  });

  test.each([
    ["Costco anywhere in the first six lines", "Welcome\n1\n2\n3\n4\nCOSTCO WHOLESALE #12\nMilk 1.00", "Costco"],
    ["the first name-like line of the first five", "** 123 **\nThank you for shopping\nTrader Lane & Sons\nMilk 1.00", "Trader Lane & Sons"],
    ["no name-like line", "1234\nMilk 1.00", ""],
    ["a sixth line does not count", "1\n2\n3\n4\n5\nCorner Shop", ""],
  ])("merchant: %s", (_, text, merchant) => {
    expect(read(text).merchant).toBe(merchant);
  });

  test("a lone price joins the label above; under a member line it stays alone and is skipped", () => {
    expect(items("Shop\nApples\n3.49")).toEqual([["Apples", "3.49"]]);
    expect(items("Shop\nMember 12345\n3.49")).toEqual([]);
    expect(items("3.49")).toEqual([]);
  });

  test("a date line with a clock time gives the date and no item", () => {
    const draft = read("Shop\n03/04/25 12:30\nMilk 1.00");
    expect(draft.date).toBe("2025-03-04");
    expect(draft.lines.map((line) => line.description)).toEqual(["Milk"]);
  });

  test("a total tax line repeating the sales tax counts once", () => {
    expect(read("Shop\nMilk 8.40\nSales tax 0.84\nTotal tax 0.84\nTotal 9.24").tax).toBe("0.84");
  });

  test("a tax rate in the label stays a tax line", () => {
    const draft = read("Shop\nMilk 5.00\nTAX 10% 0.50\nTotal 5.50");
    expect(draft.tax).toBe("0.50");
    expect(draft.lines.map((line) => line.description)).toEqual(["Milk"]);
  });

  test("a zero misread for the letter O still reads as a total", () => {
    const draft = read("Shop\nMilk 5.00\nT0TAL 5.00\nBread 2.00");
    expect(draft.total).toBe("5.00");
    expect(draft.lines).toHaveLength(1);
  });

  test("a coupon tied to an item by its code discounts that item", () => {
    const draft = read("Shop\n1234 Coffee beans 8.00\nCoupon /1234 1.00-\nTotal 7.00");
    expect(draft.discount).toBe("1.00");
    expect(draft.lines).toEqual([
      expect.objectContaining({ description: "Coffee beans", amount: "8.00", itemCode: "1234", discount: "1.00" }),
    ]);
  });

  test.each([
    ["a minus sign", "Promo -1.50"],
    ["parentheses", "Promo (1.50)"],
    ["a trailing minus", "Promo 1.50-"],
    ["CR", "Promo 1.50 cr"],
    ["a leading minus in the label", "-Promo 1.50"],
    ["a discount word", "Instant Savings 1.50"],
  ])("a discount marked by %s", (_, line) => {
    const draft = read(`Shop\nMilk 5.00\n${line}\nTotal 3.50`);
    expect(draft.discount).toBe("1.50");
    expect(draft.lines).toHaveLength(1);
  });

  test("item codes and barcodes", () => {
    const draft = read([
      "Shop",
      "E 1234 Apples 1.00",
      "SKU #98765 Pears 2.00",
      "036000291452 Oat milk 3.00",
      "036000291453 Bad check 4.00",
      "UPC 96385074 Cereal 5.00",
      "96385074 Short code 6.00",
    ].join("\n"));
    expect(draft.lines.map(({ description, itemCode, barcode }) => ({ description, itemCode, barcode }))).toEqual([
      { description: "Apples", itemCode: "1234", barcode: undefined },
      { description: "Pears", itemCode: "98765", barcode: undefined },
      { description: "Oat milk", itemCode: "036000291452", barcode: "036000291452" },
      { description: "Bad check", itemCode: "036000291453", barcode: undefined },
      { description: "Cereal", itemCode: "96385074", barcode: "96385074" },
      { description: "Short code", itemCode: "96385074", barcode: undefined },
    ]);
  });

  test("a learned barcode replaces the description and category read", () => {
    const earlier: Transaction = {
      id: "t1",
      amount: 3,
      type: "expense",
      category: "11",
      description: "Other Shop · Organic oat drink",
      date: "2025-01-01",
      merchant: "Other Shop",
      receiptId: "r1",
      barcode: "036000291452",
      isRecurring: false,
    };
    const line = read("Shop\n036000291452 OATDRK 3.00", { ...defaults, transactions: [earlier] }).lines[0];
    expect(line).toEqual({
      description: "Organic oat drink",
      amount: "3.00",
      itemCode: "036000291452",
      barcode: "036000291452",
      category: "Shopping",
      person: "",
      tags: [],
      learned: true,
    });
  });

  test.each([
    ["a card payment", "VISA 11.33"],
    ["a summary line", "Items sold 3.00"],
    ["a quantity line", "2 @ 1.50 3.00"],
    ["a member number line", "Member # 12.00"],
    ["a price of zero", "Bag 0.00"],
    ["a label without letters", "#### 5.00"],
    ["a clock time", "Closes 21:30"],
    ["a price above 1,000,000,000", "Yacht 1,000,000,000.01"],
  ])("skips %s", (_, line) => {
    expect(read(`Shop\n${line}`).lines).toEqual([]);
  });

  test("nothing after the first total or due line is an item", () => {
    const draft = read("Shop\nMilk 11.33\nTotal 11.33\nVISA 11.33\nBread 2.00\nTotal 99.00");
    expect(draft.total).toBe("11.33");
    expect(items("Shop\nMilk 2.48\nAmount due 2.48\nBread 1.00")).toEqual([["Milk", "2.48"]]);
  });

  test.each([
    ["12,99", "12.99"],
    ["12:99", "12.99"],
    ["1,234.56", "1234.56"],
  ])("a total of %s reads as %s", (price, total) => {
    expect(read(`Shop\nTotal ${price}`).total).toBe(total);
  });

  test("a price of exactly 1,000,000,000 is read", () => {
    expect(items("Shop\nYacht 1,000,000,000.00")).toEqual([["Yacht", "1000000000.00"]]);
  });

  test("a price without decimals is no price", () => {
    expect(read("Shop\nTotal 1,299").total).toBe("");
  });

  test("a shop card paying part, with the total worked out from subtotal and tax", () => {
    const text = "Shop\nMilk 4.99\nBread 1.99\nSUBTOTAL 6.98\nTAX 0.50\nSHOP CARD 5.00\nSUBTOTAL 1.80\nTAX 0.68\nAMOUNT DUE 2.48";
    const draft = read(text);
    expect(draft).toMatchObject({ total: "7.48", tax: "0.50", subtotalVerified: true });
    expect(draft.prepaid).toEqual({ label: "Shop Card", amount: "5.00", remaining: "2.48" });
    expect(read(`${text}\nSHOP CARD BALANCE 20.00`).prepaid).toEqual(draft.prepaid);
  });

  test("a shop card without a due line takes the due from the after-card subtotal and tax", () => {
    const draft = read("Shop\nMilk 6.98\nSUBTOTAL 6.98\nTAX 0.50\nSHOP CARD 5.00\nSUBTOTAL 1.80\nTAX 0.68");
    expect(draft.prepaid).toEqual({ label: "Shop Card", amount: "5.00", remaining: "2.48" });
    expect(draft.total).toBe("7.48");
  });

  test("a gift card after the total with the rest due", () => {
    const draft = read("Shop\nMilk 7.48\nTotal 7.48\nGIFT CARD PAID 5.00\nTOTAL DUE 2.48");
    expect(draft.total).toBe("7.48");
    expect(draft.subtotalVerified).toBeUndefined();
    expect(draft.prepaid).toEqual({ label: "Gift card", amount: "5.00", remaining: "2.48" });
  });

  test("store credit without a printed balance", () => {
    expect(read("Shop\nMilk 7.48\nTotal 7.48\nStore credit applied 7.48").prepaid).toEqual({
      label: "Store credit",
      amount: "7.48",
    });
  });

  test("the limits", () => {
    expect(() => read("a".repeat(60_001))).toThrow("Choose one receipt at a time.");
    expect(() => read("a".repeat(60_000))).not.toThrow();
    const lines = Array.from({ length: 500 }, (_, i) => `Item ${i} 1.00`);
    expect(read(lines.join("\n")).lines).toHaveLength(500);
    expect(() => read([...lines, "One more 1.00"].join("\n"))).toThrow("Use at most 500 items per receipt.");
  });

  test("descriptions are cut to 500 code units without splitting a character", () => {
    const [plain, emoji] = read(`Shop\n${"a".repeat(600)} 1.00\n${"b".repeat(499)}\u{1F600}c 1.00`).lines;
    expect(plain!.description).toBe("a".repeat(500));
    expect(emoji!.description).toBe("b".repeat(499));
  });

  test("lines over 1,024 characters are not examined", () => {
    const long = `${"Big ".repeat(256)}item 1.00`;
    expect(long.length).toBeGreaterThan(1_024);
    expect(read(`Shop\n${long}`).lines).toEqual([]);
    const fits = `${"Big ".repeat(250)}item 1.00`;
    expect(read(`Shop\n${fits}`).lines).toHaveLength(1);
  });
});
