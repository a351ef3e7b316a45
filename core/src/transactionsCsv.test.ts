import { describe, expect, it } from "vitest";
import { SchemaFailure, transactionSchema, type Transaction } from "./records";
import {
  parseCsvRows,
  parseSwitch,
  readTransactionsCsv,
  rowErrorText,
  transactionsCsvColumns,
  writeCsvTable,
  writeTransactionsCsv,
} from "./transactionsCsv";

const header = transactionsCsvColumns.join(",");

const base: Transaction = {
  id: "t1",
  date: "2026-03-04",
  type: "expense",
  amount: 12.5,
  category: "food",
  description: "Lunch",
  isRecurring: false,
};

describe("writeTransactionsCsv", () => {
  it("writes the header alone, without a line end, when there are no transactions", () => {
    expect(writeTransactionsCsv([])).toBe(header);
  });

  it("writes rows with CR LF between them, names for categories and the id when a name is missing", () => {
    const text = writeTransactionsCsv(
      [base, { ...base, id: "t2", amount: 1000, category: "gone", tags: ["rent", "home"], refund: false, merchant: "Shop" }],
      new Map([["food", "Food & Dining"]]),
    );
    expect(text).toBe(
      `${header}\r\n` +
        "t1,2026-03-04,expense,12.5,Food & Dining,Lunch,[],false,,,,,,,,,\r\n" +
        't2,2026-03-04,expense,1000,gone,Lunch,"[""rent"",""home""]",false,,,Shop,,,,,,false',
    );
    expect(text.endsWith("\r\n")).toBe(false);
    expect(text.charCodeAt(0)).not.toBe(0xfeff);
  });

  it("guards every text column that begins like a formula, never a number", () => {
    const text = writeTransactionsCsv([
      {
        ...base,
        amount: 0.01,
        description: "=SUM(A1)",
        merchant: "-minus",
        person: "+plus",
        sourceId: "@at",
        receiptId: "\tTab",
        recurringId: "\rcr",
      },
    ]);
    const row = text.split("\r\n")[1];
    expect(row).toContain(`0.01,food,"'=SUM(A1)"`);
    expect(row).toContain(`"'\rcr"`);
    expect(row).toContain(`"'-minus","'+plus","'@at","'\tTab"`);
  });

  it("takes the category names from a plain record as well", () => {
    expect(writeTransactionsCsv([base], { food: "Food" }).split("\r\n")[1]).toContain(",Food,");
    expect(writeTransactionsCsv([{ ...base, category: "constructor" }], {}).split("\r\n")[1]).toContain(",constructor,");
  });
});

describe("writeCsvTable", () => {
  it.each([
    ["plain", "plain"],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["\ufeffmark", '"\ufeffmark"'],
    [" lead", '" lead"'],
    ["trail ", '"trail "'],
    ["=1\n+2", `"'=1\n+2"`],
    [-5, "-5"],
    [true, "true"],
    [undefined, ""],
  ])("writes %j as %j", (cell, written) => {
    expect(writeCsvTable(["h"], [[cell]])).toBe(`h\r\n${written}`);
  });

  it("quotes headings by the same rules", () => {
    expect(writeCsvTable(["a,b", "=c"], [])).toBe(`"a,b","'=c"`);
  });
});

describe("parseCsvRows", () => {
  it("maps trimmed headings (the first of a repeat wins), skips blank rows and drops the guard's apostrophe", () => {
    const text = '\uFEFF id , note ,id\r\n1,"\'=SUM(A1)",x\r\n\r\n , ,\r\n2,\'plain,y\r\n3,"\'-5, ok",z\r\n';
    expect(parseCsvRows(text)).toEqual({
      rows: [
        { id: "1", note: "=SUM(A1)" },
        { id: "2", note: "'plain" },
        { id: "3", note: "-5, ok" },
      ],
      problems: [],
    });
  });

  it.each([
    ["LF", "\n"],
    ["CR", "\r"],
    ["CR LF", "\r\n"],
  ])("reads %s files, quoted line breaks kept in their cell", (_name, end) => {
    const text = ["a,b", `1,"two${end}lines"`, "3,4"].join(end);
    expect(parseCsvRows(text).rows).toEqual([
      { a: "1", b: `two${end}lines` },
      { a: "3", b: "4" },
    ]);
  });

  it("reports field counts and quote errors against data rows, blank rows not counted", () => {
    expect(parseCsvRows("a,b\n1\n\n2,3,4\n5,6").problems).toEqual([
      { row: 0, message: "Too few fields: expected 2 fields but parsed 1" },
      { row: 1, message: "Too many fields: expected 2 fields but parsed 3" },
    ]);
    expect(parseCsvRows('a,b\n1,2\n\n\n3,"x"y').problems[0]).toEqual({
      row: 1,
      message: "Trailing quote on quoted field is malformed",
    });
    expect(parseCsvRows('a,b\n1,2\n\n3,"open').problems).toContainEqual({ row: 1, message: "Quoted field unterminated" });
    expect(parseCsvRows('a,"b\n1,2').problems).toEqual([{ row: -1, message: "Quoted field unterminated" }]);
  });
});

describe("parseSwitch and rowErrorText", () => {
  it.each([
    [undefined, false],
    ["", false],
    ["FALSE", false],
    ["0", false],
    ["TRUE", true],
    ["1", true],
  ])("reads %j as %j", (cell, value) => {
    expect(parseSwitch(cell)).toBe(value);
  });

  it.each([" true", "yes"])("refuses %j", (cell) => {
    expect(() => parseSwitch(cell)).toThrow("Use true or false for a switch.");
  });

  it("writes a schema failure's issues as path — message, the record's own rules without a path", () => {
    const failureOf = (value: unknown): SchemaFailure => {
      const result = transactionSchema.safeParse(value);
      if (result.success) throw new Error("expected a failure");
      return result.error;
    };
    expect(rowErrorText(failureOf({ ...base, date: "2026-02-30", tags: ["a", "b", "c", 4] }))).toMatch(
      /^date \u2014 Use a valid date between 1900 and 2199\., tags\.3 \u2014 \S.*$/,
    );
    expect(rowErrorText(failureOf({ ...base, type: "income", refund: true }))).toBe("A refund must offset an expense.");
    expect(rowErrorText(new Error("Plain."))).toBe("Plain.");
    expect(rowErrorText("text")).toBe("Invalid row");
  });
});

describe("readTransactionsCsv", () => {
  it("reads back what the writer wrote: guarded texts, tags, switches and optional columns", () => {
    const records: Transaction[] = [
      { ...base, description: "=SUM(A1)", tags: ["rent", "home"], merchant: "-Shop", refund: true },
      { ...base, id: "t2", type: "income", amount: 1000, description: 'say "hi", twice\nnow', tags: [], isRecurring: true, recurringId: "r1", scheduledDate: "2026-03-01" },
    ];
    const text = writeTransactionsCsv(records, new Map([["food", "food"]]));
    expect(readTransactionsCsv(text)).toEqual({ transactions: records, errors: [], skipped: 0 });
  });

  it("fills defaults: a new id, Uncategorized, lower-cased type, comma tags, no refund for false", () => {
    const { transactions } = readTransactionsCsv("date,type,amount,tags,refund\n2026-01-02, Expense ,5,\"a, b,,c\",false");
    expect(transactions).toHaveLength(1);
    const [read] = transactions;
    expect(read!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(read).toMatchObject({ type: "expense", category: "Uncategorized", tags: ["a", "b", "c"], description: "", isRecurring: false });
    expect(read).not.toHaveProperty("refund");
  });

  it("gives one error per failed row with the first failure and the row's number in the file", () => {
    const text = [
      "id,date,type,amount,isRecurring,refund,tags",
      "a,2026-01-02,expense,12.345,yes,,",
      "b,2026-01-02,expense,0,,,",
      "",
      "c,2026-01-02,expense,5,yes,,",
      "d,2026-01-02,expense,5,,maybe,",
      "e,2026-01-02,expense,5,,,[oops",
      "f,2026-13-02,income,5,,true,",
      "g,2026-01-02,expense,5",
      "h,2026-01-02,savings,5,,,",
    ].join("\n");
    const result = readTransactionsCsv(text);
    expect(result.transactions.map((t) => t.id)).toEqual(["h"]);
    expect(result.skipped).toBe(7);
    expect(result.errors.slice(0, 5)).toEqual([
      { row: 2, message: "Use a number with up to two decimal places." },
      { row: 3, message: "Enter an amount between 0.01 and 1,000,000,000." },
      { row: 4, message: "Use true or false for a switch." },
      { row: 5, message: "Use true or false for a switch." },
      { row: 6, message: expect.stringContaining("JSON") },
    ]);
    expect(result.errors[5]).toEqual({
      row: 7,
      message: "date \u2014 Use a valid date between 1900 and 2199., A refund must offset an expense.",
    });
    expect(result.errors[6]).toEqual({ row: 8, message: "Too few fields: expected 7 fields but parsed 4" });
  });

  it.each([
    ["an open quote in the heading row", 'date,"type,amount\n2026-01-02,expense,5', [{ row: 1, message: "Quoted field unterminated" }]],
    ["a bare quote in the last row", 'date,type,amount\n2026-01-02,expense,5\n"', [{ row: 3, message: "Quoted field unterminated" }]],
  ])("reports %s as a row error", (_name, text, errors) => {
    expect(readTransactionsCsv(text).errors).toEqual(errors);
  });

  it("fails every row of a file whose headings differ in case, and of one without an amount column", () => {
    const capital = readTransactionsCsv("Date,type,amount\n2026-01-02,expense,5\n2026-01-03,expense,6");
    expect(capital.transactions).toEqual([]);
    expect(capital.errors.map((e) => e.row)).toEqual([2, 3]);
    expect(capital.errors[0]!.message).toMatch(/^date \u2014 /);
    expect(readTransactionsCsv("date,type\n2026-01-02,expense").errors).toEqual([
      { row: 2, message: "Use a number with up to two decimal places." },
    ]);
  });
});
