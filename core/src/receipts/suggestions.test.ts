import { describe, expect, test } from "vitest";
import { emptyBudget, type BudgetDocument, type Category, type Transaction } from "../records";
import { keywordCategory, learnCategories, matchKey, validBarcode } from "./suggestions";

function receiptEntry(fields: Partial<Transaction>): Transaction {
  return {
    id: `t${Math.random()}`,
    amount: 4.5,
    type: "expense",
    category: "7",
    description: "Trader Lane · Oat milk",
    date: "2025-03-01",
    merchant: "Trader Lane",
    receiptId: "r1",
    isRecurring: false,
    ...fields,
  };
}

function budgetWith(transactions: Transaction[], extra: Category[] = []): BudgetDocument {
  const budget = emptyBudget();
  return { ...budget, categories: [...budget.categories, ...extra], transactions };
}

const dairy: Category = { id: "dairy", name: "Dairy", type: "expense", color: "#123456" };

describe("matchKey", () => {
  test.each([
    ["Milk, 2%", "milk 2"],
    ["CAFÉ Crème", "cafe creme"],
    ["cafe creme", "cafe creme"],
    ["  --Ｆｕｌｌ／width--  ", "full width"],
    ["Straße", "straße"],
    ["", ""],
  ])("%j gives %j", (text, key) => {
    expect(matchKey(text)).toBe(key);
  });
});

describe("validBarcode", () => {
  test.each([
    ["036000291452", "036000291452"],
    [" 0 36000-29145 2 ", "036000291452"],
    ["4006381333931", "4006381333931"],
    ["96385074", "96385074"],
    ["00036000291452", "00036000291452"],
    ["036000291453", ""], // wrong check digit
    ["00000000", ""], // zeros only
    ["1234567", ""], // 7 digits
    ["12345678901", ""], // 11 digits
    ["03600029145A", ""],
  ])("%j gives %j", (text, digits) => {
    expect(validBarcode(text)).toBe(digits);
  });
});

describe("keywordCategory", () => {
  const defaults = emptyBudget();

  test.each([
    ["Milk", "Groceries", "", ["groceries"]],
    ["Boys jeans", "Boys’ clothing", "Boys", ["clothing"]],
    ["Girls dress", "Kids’ clothing", "Kids", ["clothing"]],
    ["Mens jacket", "Clothing", "", ["clothing"]],
    ["Tylenol", "Healthcare", "", ["health"]],
    ["Unleaded", "Transportation", "", ["fuel"]],
    ["Gift wrap", "", "", []],
    // The rules are tried in order.
    ["Paper towels", "Household", "", ["household"]],
    ["Chocolate milk", "Groceries", "", ["groceries"]],
    ["Cotton shirt and kitchen towel", "Clothing", "", ["clothing"]],
  ])("%s with the default categories", (text, category, person, tags) => {
    expect(keywordCategory(text, defaults)).toEqual({ category, person, tags });
  });

  test("names an existing expense category that matches the rule's name pattern", () => {
    const budget = budgetWith([], [
      { id: "inc", name: "Home goods income", type: "income", color: "#123456" },
      { id: "k", name: "Kids clothing", type: "expense", color: "#123456" },
      { id: "h", name: "Home goods", type: "expense", color: "#123456" },
    ]);
    expect(keywordCategory("Kids hoodie", budget).category).toBe("Kids clothing");
    expect(keywordCategory("Bath towel", budget).category).toBe("Home goods");
  });

  test("tags are a fresh list each time", () => {
    const first = keywordCategory("Milk", defaults);
    first.tags.push("changed");
    expect(keywordCategory("Milk", defaults).tags).toEqual(["groceries"]);
  });
});

describe("learnCategories", () => {
  test("the same item at the same shop suggests what was posted before", () => {
    const budget = budgetWith([receiptEntry({ category: "dairy", person: "Kids", tags: ["breakfast"] })], [dairy]);
    const suggest = learnCategories(budget);
    expect(suggest("OAT MILK", "trader lane")).toEqual({
      category: "Dairy",
      person: "Kids",
      tags: ["breakfast"],
      learned: true,
    });
    // Another shop falls back to the keyword rules.
    expect(suggest("Oat milk", "Corner Shop")).toEqual({ category: "Groceries", person: "", tags: ["groceries"] });
  });

  test("the last matching entry in list order wins; spellings of one shop learn together", () => {
    const budget = budgetWith([receiptEntry({ category: "12" }), receiptEntry({ category: "dairy" })], [dairy]);
    expect(learnCategories(budget)("Oat milk", "Trader Lane").category).toBe("Dairy");
    // Two spellings of one shop teach the same shelf.
    const respelled = budgetWith([
      receiptEntry({ category: "dairy", itemCode: "4455", description: "Trader Lane · Almond drink" }),
      receiptEntry({ category: "12", merchant: "TRADER-LANE", description: "TRADER-LANE · Oat milk" }),
    ], [dairy]);
    const suggest = learnCategories(respelled);
    expect(suggest("x", "trader lane", "4455")).toMatchObject({ category: "Dairy", description: "Almond drink" });
    expect(suggest("Oat milk", "Trader Lane").category).toBe("Other Expenses");
  });

  test("a barcode matches at any shop in its 12, 13 or 14 digit form and carries the posted text", () => {
    const budget = budgetWith([
      receiptEntry({ category: "dairy", barcode: "036000291452", description: "Trader Lane · Oat milk 1L" }),
    ], [dairy]);
    const suggest = learnCategories(budget);
    for (const code of ["036000291452", "0036000291452", "00036000291452"]) {
      expect(suggest("OATM 1L", "Elsewhere", undefined, code)).toEqual({
        category: "Dairy",
        person: "",
        tags: [],
        learned: true,
        description: "Oat milk 1L",
        barcode: code,
      });
    }
  });

  test("an item code matches at the same shop and keeps the entry's barcode", () => {
    const budget = budgetWith([receiptEntry({ category: "dairy", itemCode: "4455", barcode: "036000291452" })], [dairy]);
    const suggestion = learnCategories(budget)("OTML", "Trader Lane", "4455");
    expect(suggestion).toMatchObject({ category: "Dairy", description: "Oat milk", barcode: "036000291452" });
    expect(learnCategories(budget)("OTML", "Other Shop", "4455").learned).toBeUndefined();
  });

  test("a text match with another item code is refused; a barcode match is not", () => {
    const budget = budgetWith([receiptEntry({ category: "dairy", itemCode: "1111", barcode: "036000291452" })], [dairy]);
    const suggest = learnCategories(budget);
    expect(suggest("Oat milk", "Trader Lane", "2222").learned).toBeUndefined();
    expect(suggest("Oat milk", "Trader Lane", "2222", "036000291452").learned).toBe(true);
    // A different barcode refuses the text match too.
    expect(suggest("Oat milk", "Trader Lane", undefined, "4006381333931").learned).toBeUndefined();
  });

  test.each<[string, Partial<Transaction>, Category[]]>([
    ["a refund", { refund: true }, []],
    ["an income entry", { type: "income", category: "1" }, []],
    ["a savings entry", { type: "savings", category: "13" }, []],
    ["an entry without a receipt", { receiptId: undefined }, []],
    ["an entry without a merchant", { merchant: undefined, description: "Oat milk" }, []],
    ["an entry whose category is not an expense category", { category: "odd" }, [
      { id: "odd", name: "Dairy", type: "income", color: "#123456" },
    ]],
  ])("%s teaches nothing", (_, fields, extra) => {
    const budget = budgetWith([receiptEntry({ ...fields, category: fields.category ?? "dairy", barcode: "036000291452" })], [dairy, ...extra]);
    const suggest = learnCategories(budget);
    expect(suggest("Oat milk", "Trader Lane").learned).toBeUndefined();
    expect(suggest("x", "y", undefined, "036000291452").learned).toBeUndefined();
  });
});
