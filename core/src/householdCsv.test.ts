import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { normalizeHeading, parseSignedAmount, parseUsDate, readHouseholdCsv } from "./householdCsv";
import { emptyBudget, type BudgetDocument } from "./records";

const importId = (key: string): string => `import-${createHash("sha256").update(key, "utf8").digest("hex")}`;

const tabHeader = "Date,Merchant,Currency,Signed  Amount ,TREATMENT,Budget  Category,Row Key,Person";
const bankHeader = "Date,Merchant,Currency,Amount,Transaction ID,Pending,Linked Transfer ID,Source Category";

const lines = (...rows: string[]): string => rows.join("\n");

describe("normalizeHeading, parseUsDate, parseSignedAmount", () => {
  it.each([
    [" Signed  Amount ", "signed amount"],
    ["Budget\tCategory", "budget category"],
    ["ROW KEY", "row key"],
  ])("normalizeHeading(%j) is %j", (text, compared) => {
    expect(normalizeHeading(text)).toBe(compared);
  });

  it.each([
    ["3/5/2025", "2025-03-05"],
    ["12/31/2025", "2025-12-31"],
    ["2025-03-05", "2025-03-05"],
    ["13/45/2025", "2025-13-45"],
    ["3/5/25", "3/5/25"],
  ])("parseUsDate(%j) is %j", (text, date) => {
    expect(parseUsDate(text)).toBe(date);
  });

  it.each([
    ["(12.50)", 12.5, true],
    ["-$12.50", 12.5, true],
    ["$-12.50", 12.5, true],
    ["-12.5", 12.5, true],
    ["+$1,234.56", 1234.56, false],
    [" $1,000,000 ", 1000000, false],
    ["42.10", 42.1, false],
  ])("parseSignedAmount(%j) is %j, negative %j", (text, amount, negative) => {
    expect(parseSignedAmount(text)).toEqual({ amount, negative });
  });

  it.each([
    ["1,23", "Check the signed amount."],
    ["12.345", "Check the signed amount."],
    ["1,2345", "Check the signed amount."],
    ["$", "Check the signed amount."],
    ["0", "Enter an amount between 0.01 and 1,000,000,000."],
  ])("parseSignedAmount(%j) fails with %j", (text, message) => {
    expect(() => parseSignedAmount(text)).toThrow(message);
  });
});

describe("readHouseholdCsv: a household tab", () => {
  it("finds the header below a title, numbers rows by file position and maps treatments and signs", () => {
    const text = lines(
      "My budget",
      "",
      tabHeader,
      "3/5/2025,Grocer,usd,42.10,Spending,Food & Dining,k1,Ann",
      "3/6/2025,Grocer,USD,-5,spending,Food & Dining,k2,",
      "3/7/2025,,USD,7,Refund,,k3,",
      "3/8/2025,Employer,USD,-3000,income,Salary,k4,",
      "3/9/2025,Bank,USD,100,savings,General Savings,k5,",
      "3/9/2025,Bank,USD,-100,savings,General Savings,k6,",
      "3/9/2025,Shop,USD,9,review,Shopping,k7,",
      "3/9/2025,Shop,EUR,9,spending,Shopping,k8,",
      "3/9/2025,Shop,USD,9,spending,Shopping,,",
      "13/45/2025,Shop,USD,9,spending,Shopping,k9,",
      '3/9/2025,Shop,USD,"1,23",spending,Shopping,k10,',
      "3/9/2025,Shop,USD,9,excluded,Shopping,k11,",
      "3/9/2025,Shop,USD,9,constructor,Shopping,k12,",
    );
    const result = readHouseholdCsv(text, emptyBudget());
    expect(result.errors).toEqual([
      "Row 9 \u2014 Classify the withdrawal before importing.",
      "Row 11 \u2014 Check the currency. This budget uses USD.",
      "Row 12 \u2014 A stable row key or transaction ID is required.",
      "Row 13 \u2014 Check the date, merchant, person or category.",
      "Row 14 \u2014 Check the signed amount.",
    ]);
    expect(result).toMatchObject({ added: 5, duplicates: 0, omitted: 3 });
    const name = (id: string): string => result.data.categories.find((c) => c.id === id)!.name;
    const read = result.data.transactions.map((t) => ({ ...t, category: name(t.category) }));
    expect(read).toEqual([
      { id: importId("k1"), sourceId: importId("k1"), date: "2025-03-05", type: "expense", amount: 42.1, category: "Food & Dining", description: "Grocer", merchant: "Grocer", person: "Ann", isRecurring: false },
      { id: importId("k2"), sourceId: importId("k2"), date: "2025-03-06", type: "expense", amount: 5, category: "Food & Dining", description: "Grocer", merchant: "Grocer", refund: true, isRecurring: false },
      { id: importId("k3"), sourceId: importId("k3"), date: "2025-03-07", type: "expense", amount: 7, category: "Uncategorized", description: "Uncategorized", refund: true, isRecurring: false },
      { id: importId("k4"), sourceId: importId("k4"), date: "2025-03-08", type: "income", amount: 3000, category: "Salary", description: "Employer", merchant: "Employer", isRecurring: false },
      { id: importId("k5"), sourceId: importId("k5"), date: "2025-03-09", type: "savings", amount: 100, category: "General Savings", description: "Bank", merchant: "Bank", isRecurring: false },
    ]);
  });

  it("finds every row again on a second import, and keys that are already ids or repeat in the file", () => {
    const text = lines(tabHeader, "3/5/2025,A,USD,1,spending,X,k1,", "3/5/2025,A,USD,2,spending,X,k1,", "3/5/2025,A,USD,3,spending,X,t-old,");
    const budget: BudgetDocument = {
      ...emptyBudget(),
      transactions: [{ id: "t-old", date: "2025-01-01", type: "expense", amount: 1, category: "7", description: "", isRecurring: false }],
    };
    const first = readHouseholdCsv(text, budget);
    expect(first).toMatchObject({ added: 1, duplicates: 2 });
    const second = readHouseholdCsv(text, first.data);
    expect(second).toMatchObject({ added: 0, duplicates: 3, errors: [] });
    expect(second.data.transactions).toHaveLength(2);
  });

  it("reads a short row that holds every needed column, refuses one that stops before", () => {
    const header = "Date,Merchant,Signed Amount,Treatment,Row Key,Currency,Budget Category,Person";
    const result = readHouseholdCsv(lines(header, "3/5/2025,A,1,spending,k1,USD", "3/5/2025,A,1,spending,k2"), emptyBudget());
    expect(result.added).toBe(1);
    expect(result.errors).toEqual(["Row 3 \u2014 Missing fields."]);
  });
});

describe("readHouseholdCsv: a bank export", () => {
  it("imports posted purchases only and leaves pending rows, transfers, payments and credits out", () => {
    const text = lines(
      bankHeader,
      "3/5/2025,Grocer,USD,42.10,b1,FALSE,,Groceries",
      "3/5/2025,Grocer,USD,1,b2,,,Groceries",
      "3/5/2025,Grocer,USD,1,b3,Yes,,Groceries",
      "3/5/2025,Grocer,USD,1,b4,false,x9,Groceries",
      "3/5/2025,Card,USD,1,b5,no,,Credit Card Payments",
      "3/5/2025,Card,USD,1,b6,no,,credit-card payment",
      "3/5/2025,Bank,USD,1,b7,0,,Loan Payments",
      "3/5/2025,Bank,USD,1,b8,0,,Transfers",
      "3/5/2025,Bank,USD,1,b9,0,,Incoming",
      "3/5/2025,Shop,USD,-1,b10,0,,Shopping",
    );
    const result = readHouseholdCsv(text, emptyBudget());
    expect(result).toMatchObject({ added: 1, duplicates: 0, omitted: 9, errors: [] });
    const [read] = result.data.transactions;
    expect(read).toMatchObject({ id: importId("b1"), type: "expense", amount: 42.1, description: "Grocer" });
    expect(result.data.categories.find((c) => c.id === read!.category)).toMatchObject({ name: "Groceries", type: "expense" });
  });

  it("reads a header with both sets of headings as a household tab", () => {
    const header = `${bankHeader},Signed Amount,Treatment,Budget Category,Row Key`;
    const result = readHouseholdCsv(lines(header, "3/5/2025,A,USD,,,,,,1,income,Pay,k1"), emptyBudget());
    expect(result.data.transactions[0]).toMatchObject({ id: importId("k1"), type: "income" });
  });
});

describe("readHouseholdCsv: whole-file refusals", () => {
  it.each([
    ["a broken quote", lines(tabHeader, '3/5/2025,"A,USD'), "Check the household CSV for missing quotes or columns."],
    ["no header", lines("Date,Merchant,Amount", "1,2,3"), "Choose the transaction tab with Date, Merchant and Currency columns."],
    ["a header below row 32", lines(...Array.from({ length: 32 }, () => "x"), tabHeader), "Choose the transaction tab with Date, Merchant and Currency columns."],
    ["neither layout", lines("Date,Merchant,Currency,Amount"), "Choose the transaction tab with signed amounts and row keys, or a bank export with transaction IDs."],
    ["a repeated heading", lines(`${tabHeader},,,person`), "A column name appears more than once."],
    ["too many rows", lines(tabHeader, ...Array.from({ length: 50_032 }, () => ""), "x"), "Too many rows for one budget."],
  ])("refuses %s", (_name, text, message) => {
    expect(() => readHouseholdCsv(text, emptyBudget())).toThrow(message);
  });

  it("accepts 50,033 rows in all, also with a line end after the last, and a byte-order mark before the header", () => {
    const text = `\uFEFF${lines(tabHeader, ...Array.from({ length: 50_031 }, () => ""), "3/5/2025,A,USD,1,spending,X,k1,")}`;
    expect((readHouseholdCsv(text, emptyBudget())).added).toBe(1);
    expect((readHouseholdCsv(`${text}\r\n`, emptyBudget())).added).toBe(1);
  });
});
