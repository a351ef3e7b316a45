import { describe, expect, it } from "vitest";
import type { Transaction } from "@core";
import {
  buildTransactionFields,
  deleteText,
  formNote,
  initialTransactionState,
  parseTags,
  receiptNote,
  saveToast,
  type TransactionFormState,
} from "./transactionForm";

const idsOf = (type: string) => ({ expense: ["4", "5"], income: ["1"], savings: [] as string[] })[type as "expense"];

const stored: Transaction = {
  id: "t1",
  amount: 12.5,
  type: "expense",
  category: "5",
  description: "Rent",
  date: "2025-03-01",
  tags: ["home", "Home "],
  person: "Sam",
  refund: true,
  merchant: "Corner Shop",
  receiptId: "receipt-0123456789abcdef",
  isRecurring: false,
};

const form = (over: Partial<TransactionFormState> = {}): TransactionFormState => ({
  type: "expense",
  amountText: "12.50",
  description: "  Lunch  ",
  date: "2025-03-04",
  category: "4",
  refund: false,
  person: "",
  tagsText: "",
  ...over,
});

describe("starting values", () => {
  it("dates a new entry today in today's month, on the first in any other month", () => {
    expect(initialTransactionState({}, "2025-03-10", "2025-03", idsOf)).toEqual({
      type: "expense",
      amountText: "",
      description: "",
      date: "2025-03-10",
      category: "4",
      refund: false,
      person: "",
      tagsText: "",
    });
    expect(initialTransactionState({ kind: "income" }, "2025-03-10", "2025-01", idsOf)).toMatchObject({
      type: "income",
      date: "2025-01-01",
      category: "1",
    });
    expect(initialTransactionState({ kind: "savings" }, "2025-03-10", "2025-03", idsOf).category).toBe("");
  });

  it("takes an edited entry's values, the amount with two decimals", () => {
    expect(initialTransactionState({ entry: stored }, "2025-03-10", "2025-05", idsOf)).toEqual({
      type: "expense",
      amountText: "12.50",
      description: "Rent",
      date: "2025-03-01",
      category: "5",
      refund: true,
      person: "Sam",
      tagsText: "home, Home ",
    });
  });
});

describe("checks of a save", () => {
  it.each([
    [{ amountText: "12.345" }, "Use a number with up to two decimal places."],
    [{ amountText: "1,000" }, "Use a number with up to two decimal places."],
    [{ amountText: "-5" }, "Use a number with up to two decimal places."],
    [{ amountText: "" }, "Use a number with up to two decimal places."],
    [{ amountText: "0" }, "Enter an amount between 0.01 and 1,000,000,000."],
    [{ amountText: "1000000000.01" }, "Enter an amount between 0.01 and 1,000,000,000."],
    [{ amountText: "0", date: "2025-02-30" }, "Enter an amount between 0.01 and 1,000,000,000."],
    [{ date: "2025-02-30" }, "Enter a valid date."],
    [{ date: "", category: "nope" }, "Enter a valid date."],
    [{ category: "nope" }, "Choose a category."],
    [{ category: "1" }, "Choose a category."], // an income category offered only for income
  ])("%o fails with %s", (over, message) => {
    expect(() => buildTransactionFields(form(over), ["4", "5"], undefined)).toThrow(message);
  });

  it("builds trimmed fields, clearing person and refund when empty or not an expense", () => {
    expect(buildTransactionFields(form({ amountText: " 12.5 ", person: "  " }), ["4"], undefined)).toEqual({
      date: "2025-03-04",
      description: "Lunch",
      category: "4",
      amount: 12.5,
      type: "expense",
      person: undefined,
      refund: undefined,
      tags: [],
    });
    const income = buildTransactionFields(form({ type: "income", category: "1", refund: true, person: " Ann " }), ["1"], undefined);
    expect(income).toMatchObject({ refund: undefined, person: "Ann" });
    const refund = buildTransactionFields(form({ refund: true }), ["4"], undefined);
    expect(refund.refund).toBe(true);
  });

  it("splits tags, dropping blanks and exact repeats but keeping case", () => {
    expect(parseTags(" food , Food,food,, rent")).toEqual(["food", "Food", "rent"]);
  });

  it("keeps an edited entry's own tag list when the text is untouched", () => {
    const state = initialTransactionState({ entry: stored }, "2025-03-10", "2025-03", idsOf);
    expect(buildTransactionFields(state, ["4", "5"], stored).tags).toEqual(["home", "Home "]);
    expect(buildTransactionFields({ ...state, tagsText: "home, Home" }, ["4", "5"], stored).tags).toEqual([
      "home",
      "Home",
    ]);
  });
});

describe("texts", () => {
  it.each([
    ["update", "2025-04-01", "Transaction updated"],
    ["duplicate", "2025-04-01", "Transaction duplicated"],
    ["add", "2025-03-11", "Added to your forecast"],
    ["add", "2025-03-10", "Transaction added"],
  ] as const)("%s dated %s toasts %s", (kind, date, toast) => {
    expect(saveToast(kind, date, "2025-03-10")).toBe(toast);
  });

  it("notes a future date before savings", () => {
    expect(formNote({ date: "2025-03-11", type: "savings" }, "2025-03-10")).toBe(
      "Future entries count toward your forecast until their date arrives.",
    );
    expect(formNote({ date: "2025-03-10", type: "savings" }, "2025-03-10")).toBe(
      "Savings reduce what\u2019s available without adding to spending.",
    );
    expect(formNote({ date: "2025-03-10", type: "expense" }, "2025-03-10")).toBe("");
  });

  it("describes the receipt line and the deletion", () => {
    expect(receiptNote(stored)).toBe("Receipt item · Corner Shop · 89abcdef. Changes affect this line only.");
    expect(receiptNote({ ...stored, receiptId: undefined })).toBe("");
    const money = (n: number) => `$${n.toFixed(2)}`;
    expect(deleteText({ ...stored, amount: 1200 }, () => "Housing", money)).toBe(
      "Rent · $1200.00 on 2025-03-01. This cannot be undone.",
    );
    expect(deleteText({ ...stored, description: "" }, () => "Housing", money)).toBe(
      "Housing · $12.50 on 2025-03-01. This cannot be undone.",
    );
  });
});
