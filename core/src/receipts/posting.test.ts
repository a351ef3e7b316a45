import { describe, expect, test } from "vitest";
import { totals as budgetTotals } from "../totals";
import { emptyBudget, type BudgetDocument, type Category, type Transaction } from "../records";
import type { ReceiptDraft, ReceiptLine } from "./draft";
import { matchPayments, paymentMatches } from "./payments";
import { recordReceipt } from "./posting";

function line(description: string, amount: string, fields: Partial<ReceiptLine> = {}): ReceiptLine {
  return { description, amount, category: "Groceries", person: "", tags: [], ...fields };
}

/** The example receipt: 6.99 + 19.99 + 2.99 − 2.00 + 1.60 = 29.57. */
function example(fields: Partial<ReceiptDraft> = {}): ReceiptDraft {
  return {
    merchant: "  Costco ",
    date: "2025-03-04",
    total: "29.57",
    discount: "2.00",
    tax: "1.60",
    lines: [
      line("Milk", "6.99", { tags: ["groceries", " ", "dairy "] }),
      line(" Boys jeans ", "19.99", { category: "Boys’ clothing", person: " Boys ", tags: ["clothing"] }),
      line("Bananas", "2.99", { category: "groceries", itemCode: "4011", barcode: "036000291452" }),
    ],
    ...fields,
  };
}

function payment(fields: Partial<Transaction> = {}): Transaction {
  return {
    id: "card-1",
    amount: 29.57,
    type: "expense",
    category: "11",
    description: "COSTCO WHSE #123",
    date: "2025-03-05",
    tags: ["card", "groceries"],
    isRecurring: false,
    ...fields,
  };
}

function budgetWith(transactions: Transaction[], categories: Category[] = []): BudgetDocument {
  const budget = emptyBudget();
  return { ...budget, categories: [...budget.categories, ...categories], transactions };
}

const expenseTotal = (budget: BudgetDocument) => budgetTotals(budget.transactions).expense;

describe("matchPayments", () => {
  test.each<[string, Partial<Transaction>, boolean]>([
    ["3 days before", { date: "2025-03-01" }, true],
    ["7 days after", { date: "2025-03-11" }, true],
    ["4 days before", { date: "2025-02-28" }, false],
    ["8 days after", { date: "2025-03-12" }, false],
    ["a refund", { refund: true }, false],
    ["an entry from a receipt", { receiptId: "r" }, false],
    ["one cent off", { amount: 29.58 }, false],
    ["an income", { type: "income", category: "1" }, false],
  ])("a payment %s", (_, fields, matches) => {
    const budget = budgetWith([payment(fields)]);
    expect(matchPayments(budget, example()).map((entry) => entry.id)).toEqual(matches ? ["card-1"] : []);
  });

  test("matches the amount to be posted, in the budget's order", () => {
    const card = { prepaid: { label: "Shop Card" as const, amount: "20.00", remaining: "9.57" } };
    const budget = budgetWith([payment({ id: "a", amount: 9.57 }), payment({ id: "b" }), payment({ id: "c", amount: 9.57 })]);
    expect(matchPayments(budget, example({ ...card, recordRemaining: true })).map((e) => e.id)).toEqual(["a", "c"]);
    expect(matchPayments(budget, example(card)).map((e) => e.id)).toEqual(["b"]);
  });

  test.each<[string, Partial<ReceiptDraft>, string[], string[]]>([
    ["the full purchase", { prepaid: { label: "Shop Card", amount: "20.00", remaining: "9.57" } }, ["b"], ["a", "c"]],
    ["the remaining charge", { prepaid: { label: "Shop Card", amount: "20.00", remaining: "9.57" }, recordRemaining: true }, ["a", "c"], ["b"]],
    ["no card", {}, ["b"], []],
    ["a bad amount", { prepaid: { label: "Shop Card", amount: "2.001" } }, [], []],
  ])("paymentMatches with %s gives the matches and, with a card, those of the other amount", (_, fields, matches, other) => {
    const budget = budgetWith([payment({ id: "a", amount: 9.57 }), payment({ id: "b" }), payment({ id: "c", amount: 9.57 })]);
    const found = paymentMatches(budget, example(fields));
    expect([found.matches.map((e) => e.id), found.other.map((e) => e.id)]).toEqual([matches, other]);
  });

  test.each<[string, Partial<ReceiptDraft>]>([
    ["no date", { date: "" }],
    ["an invalid date", { date: "2025-02-30" }],
    ["no total", { total: " " }],
    ["a bad amount", { lines: [line("Milk", "1.234")] }],
  ])("a draft with %s matches nothing", (_, fields) => {
    expect(matchPayments(budgetWith([payment()]), example(fields))).toEqual([]);
  });
});

describe("recordReceipt", () => {
  test("posts one expense per item, categories found ignoring case and created once", () => {
    const budget = budgetWith([payment({ id: "other", amount: 5, date: "2024-01-01" })]);
    const posted = recordReceipt(budget, example());

    const created = posted.categories.slice(budget.categories.length);
    expect(created.map(({ name, type, color }) => ({ name, type, color }))).toEqual([
      { name: "Groceries", type: "expense", color: "#A55431" },
      { name: "Boys’ clothing", type: "expense", color: "#6845C9" },
    ]);
    const [groceries, boys] = created;

    const entries = posted.transactions.slice(1);
    const receiptId = entries[0]!.receiptId;
    expect(receiptId).toMatch(/^[0-9a-f-]{36}$/);
    expect(entries).toEqual([
      {
        id: expect.any(String), amount: 6.9, type: "expense", category: groceries!.id,
        description: "Costco · Milk", date: "2025-03-04", tags: ["groceries", "dairy"],
        merchant: "Costco", receiptId, isRecurring: false,
      },
      {
        id: expect.any(String), amount: 19.72, type: "expense", category: boys!.id,
        description: "Costco · Boys jeans", date: "2025-03-04", tags: ["clothing"],
        merchant: "Costco", person: "Boys", receiptId, isRecurring: false,
      },
      {
        id: expect.any(String), amount: 2.95, type: "expense", category: groceries!.id,
        description: "Costco · Bananas", date: "2025-03-04",
        merchant: "Costco", receiptId, itemCode: "4011", barcode: "036000291452", isRecurring: false,
      },
    ]);
    expect(new Set(entries.map((entry) => entry.id)).size).toBe(3);
    expect(posted.transactions[0]).toEqual(budget.transactions[0]);
    expect(budget.transactions).toHaveLength(1);
  });

  test("an existing expense category is used whatever its letter case", () => {
    const budget = budgetWith([], [
      { id: "inc", name: "GROCERIES", type: "income", color: "#123456" },
      { id: "g", name: "GROCERIES", type: "expense", color: "#123456" },
      { id: "b", name: "boys’ Clothing", type: "expense", color: "#123456" },
    ]);
    const posted = recordReceipt(budget, example());
    expect(posted.categories).toHaveLength(budget.categories.length);
    expect(posted.transactions.map((entry) => entry.category)).toEqual(["g", "b", "g"]);
  });

  test("splitting a matched payment keeps its id, date, source and tags and the budget's total", () => {
    const budget = budgetWith([
      payment({ id: "rent", amount: 1000, category: "5", date: "2025-03-01", tags: undefined }),
      payment({ sourceId: "import-abc", person: "Ann" }),
    ]);
    const posted = recordReceipt(budget, example(), "card-1");

    expect(expenseTotal(posted)).toBe(expenseTotal(budget));
    expect(posted.transactions.map((entry) => entry.id).slice(0, 2)).toEqual(["rent", "card-1"]);
    const split = posted.transactions.slice(1);
    expect(split).toHaveLength(3);
    for (const entry of split) {
      expect(entry).toMatchObject({ date: "2025-03-05", sourceId: "import-abc", merchant: "Costco" });
      expect(entry.tags!.slice(0, 2)).toEqual(["card", "groceries"]);
    }
    expect(split.map((entry) => entry.tags)).toEqual([
      ["card", "groceries", "dairy"],
      ["card", "groceries", "clothing"],
      ["card", "groceries"],
    ]);
    // The first line keeps the payment's other fields; a person of its own wins.
    expect(split.map((entry) => entry.person)).toEqual(["Ann", "Boys", undefined]);
  });

  test("a split payment without a source gives its id as the source", () => {
    const posted = recordReceipt(budgetWith([payment()]), example(), "card-1");
    expect(posted.transactions.map((entry) => entry.sourceId)).toEqual(["card-1", "card-1", "card-1"]);
  });

  test("only the rest after a shop card is posted when asked", () => {
    const draft = example({ prepaid: { label: "Shop Card", amount: "20.00", remaining: "9.57" }, recordRemaining: true });
    const posted = recordReceipt(budgetWith([]), draft);
    expect(expenseTotal(posted)).toBe(9.57);
  });

  test.each<[string, Partial<ReceiptDraft>, number[]]>([
    ["tax and discount spread over large items", {
      lines: [line("Boat", "700000000.00"), line("Trailer", "299999999.99"), line("Gum", "0.03")],
      tax: "0.04", discount: "0.07", total: "999999999.99",
    }, [699_999_999.98, 299_999_999.98, 0.03]],
    ["an order discount as large as an item", {
      lines: [line("Boat", "999999999.99"), line("Boat", "999999999.99")], tax: "", discount: "999999999.99", total: "999999999.99",
    }, [500_000_000, 499_999_999.99]],
    ["only the rest after a card", {
      lines: [line("Boat", "1000000000"), line("Gum", "0.01")], tax: "", discount: "0.01", total: "1000000000",
      prepaid: { label: "Gift card", amount: "0.01" }, recordRemaining: true,
    }, [999_999_999.98, 0.01]],
  ])("amounts near 1,000,000,000 post to the exact cent: %s", (_, fields, amounts) => {
    const posted = recordReceipt(budgetWith([]), example({ merchant: "Marina", ...fields }));
    expect(posted.transactions.map((entry) => entry.amount)).toEqual(amounts);
  });

  test("the same receipt twice is refused unless a repeat is allowed", () => {
    const once = recordReceipt(budgetWith([]), example());
    expect(() => recordReceipt(once, example({ merchant: "COSTCO", date: "2025-03-01" }))).toThrow(
      "A similar receipt is already saved. Check the ledger before recording another.",
    );
    const twice = recordReceipt(once, example(), "", true);
    expect(twice.transactions).toHaveLength(6);
    expect(new Set(twice.transactions.map((entry) => entry.receiptId)).size).toBe(2);
    // Another shop, or an earlier receipt outside the window, is no repeat.
    expect(() => recordReceipt(once, example({ merchant: "Corner Shop" }))).not.toThrow();
    expect(() => recordReceipt(once, example({ date: "2025-03-08" }))).not.toThrow();
    expect(() => recordReceipt(once, example({ date: "2025-02-24" }))).not.toThrow();
    expect(() => recordReceipt(once, example({ date: "2025-03-07" }))).toThrow("A similar receipt");
    expect(() => recordReceipt(once, example({ date: "2025-02-25" }))).toThrow("A similar receipt");
  });

  test("a receipt whose rest after the card equals an earlier receipt is a repeat", () => {
    const earlier = recordReceipt(budgetWith([]), example({
      lines: [line("Milk", "9.57")], discount: "", tax: "", total: "9.57",
    }));
    const draft = example({ prepaid: { label: "Gift card", amount: "20.00" } });
    expect(() => recordReceipt(earlier, draft)).toThrow("A similar receipt is already saved.");
  });

  const failures: [string, Partial<ReceiptDraft>, string][] = [
    ["no merchant", { merchant: "  " }, "Enter a merchant and a valid receipt date."],
    ["a merchant of 161 characters", { merchant: "M".repeat(161) }, "Enter a merchant and a valid receipt date."],
    ["no valid date", { date: "2025-02-30" }, "Enter a merchant and a valid receipt date."],
    ["no lines", { lines: [] }, "Use between 1 and 500 items."],
    ["501 lines", { lines: Array.from({ length: 501 }, () => line("Milk", "1.00")) }, "Use between 1 and 500 items."],
    ["a bad amount", { tax: "1.6.0" }, "Use a number with up to two decimal places."],
    ["an amount too large", { tax: "1000000001" }, "Enter an amount between 0.01 and 1,000,000,000."],
    ["a total that does not add up", { total: "29.58" }, "The item amounts, tax and discount must match the receipt total."],
    ["no total", { total: "", tax: "", discount: "", lines: [line("Milk", "1.00")], merchant: "Shop" }, "The item amounts, tax and discount must match the receipt total."],
    ["a printed balance that disagrees", { prepaid: { label: "Shop Card", amount: "20.00", remaining: "9.50" } }, "Check the prepaid amount against the printed balance."],
    ["a card above the total", { prepaid: { label: "Shop Card", amount: "30.00" } }, "Check the item discounts and prepaid amount."],
    ["an item discount equal to its price", { lines: [line("Milk", "2.00", { discount: "2.00" }), line("Bread", "27.97")] }, "Check the item discounts and prepaid amount."],
    ["an item without a category", { lines: [line("Milk", "29.57", { category: " " })], discount: "", tax: "" }, "Check the description and category for every item."],
    ["an item without a description", { lines: [line(" ", "29.57")], discount: "", tax: "" }, "Check the description and category for every item."],
    ["an item that rounds to nothing", {
      lines: [line("Milk", "100.00"), line("Gum", "0.01")], discount: "70.00", tax: "", total: "30.01",
    }, "Each item must be at least one cent after discounts. Combine zero-value items."],
    ["a new category name over 100 characters", { lines: [line("Milk", "29.57", { category: "C".repeat(101) })], discount: "", tax: "" },
      "Check categories.17.name — Too big: expected string to have <=100 characters"],
    ["a person over 80 characters", { lines: [line("Milk", "29.57", { person: "P".repeat(81) })], discount: "", tax: "" },
      "Check transactions.1.person — Too big: expected string to have <=80 characters"],
    ["a bad item code", { lines: [line("Milk", "29.57", { itemCode: "12" })], discount: "", tax: "" },
      "Check transactions.1.itemCode — Invalid string: must match pattern /^\\d{3,14}$/"],
  ];

  test.each(failures)("fails with %s and changes nothing", (_, fields, message) => {
    const budget = budgetWith([payment({ id: "keep", date: "2020-01-01" })]);
    const before = JSON.parse(JSON.stringify(budget)) as BudgetDocument;
    expect(() => recordReceipt(budget, example(fields))).toThrow(message);
    expect(budget).toEqual(before);
  });

  test("a payment that no longer matches is refused", () => {
    const budget = budgetWith([payment({ amount: 29.58 })]);
    expect(() => recordReceipt(budget, example(), "card-1")).toThrow(
      "The selected payment no longer matches the amount and date.",
    );
    expect(() => recordReceipt(budget, example(), "missing")).toThrow(
      "The selected payment no longer matches the amount and date.",
    );
  });

  test("the checks run in order: the repeat check before the items", () => {
    const once = recordReceipt(budgetWith([]), example());
    const draft = example({ lines: example().lines.map((l) => ({ ...l, category: "" })) });
    expect(() => recordReceipt(once, draft)).toThrow("A similar receipt is already saved.");
    expect(() => recordReceipt(once, draft, "", true)).toThrow("Check the description and category for every item.");
  });

  test("a split whose tags pass 64 fails the record check with one sentence", () => {
    const tags = Array.from({ length: 64 }, (_, i) => `t${i}`);
    const budget = budgetWith([payment({ tags })]);
    expect(() => recordReceipt(budget, example(), "card-1")).toThrow(
      /^Check transactions\.0\.tags — Too big: expected array to have <=64 items$/,
    );
  });

  test("an entry id shared with a schedule is refused by the entry check", () => {
    const budget: BudgetDocument = {
      ...budgetWith([payment()]),
      recurringTransactions: [{
        id: "card-1", amount: 1, type: "expense", category: "5", description: "", startDate: "2025-01-01", frequency: "monthly",
      }],
    };
    expect(() => recordReceipt(budget, example(), "card-1")).toThrow("Missing or duplicate entry ID in ledger.");
  });
});
