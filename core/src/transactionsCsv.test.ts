import { describe, expect, it } from "vitest";
import type { Transaction } from "./records";
import { transactionsCsvColumns, writeCsvTable, writeTransactionsCsv } from "./transactionsCsv";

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
