import { describe, expect, it } from "vitest";
import {
  LedgerCsvColumns,
  LedgerCsvExtendedColumns,
  checkLedgerEntries,
  guardFormula,
  guessLineEnd,
  ledgerRowLimit,
  ledgerSizeLimit,
  parseCsvBool,
  readLedgerCsv,
  splitLedgerCsv,
  unguardFormula,
  writeLedgerCsv,
} from "./ledgerCsv";
import { sha256Hex } from "./hash";
import type { BudgetDocument } from "./records";
import { emptyBudget } from "./records";
import { normalizeBudget } from "./repair";

const header32 = LedgerCsvColumns.join(",");
const end32 = "end,quillmoor.v1" + ",".repeat(30);

/** A small budget that touches every cell kind the writer knows. */
function smallBudget(): BudgetDocument {
  return {
    settings: { currency: "EUR", startOfWeek: 1, defaultCategories: false },
    categories: [
      { id: "food", name: "Food, drink", type: "expense", color: "#112233", icon: "pi-cart", budgetLimit: 12.5, rollover: true, rolloverFrom: "2026-01" },
      { id: "pay", name: "Pay", type: "income", color: "#445566" },
    ],
    transactions: [
      {
        id: "t1",
        date: "2026-03-04",
        type: "expense",
        amount: 1234.5,
        category: "food",
        description: '=SUM(A1) "big"',
        merchant: " Corner shop",
        person: "O'Neil",
        tags: ["a", "b c"],
        refund: true,
        sourceId: "import-1",
        receiptId: "r1",
        isRecurring: false,
      },
      {
        id: "t2",
        date: "2026-03-05",
        type: "income",
        amount: 3,
        category: "pay",
        description: "line1\nline2",
        tags: [],
        isRecurring: true,
        recurringId: "s1",
        scheduledDate: "2026-03-05",
      },
    ],
    recurringTransactions: [
      {
        id: "s1",
        type: "income",
        amount: 3,
        category: "pay",
        description: "'quoted",
        frequency: "custom",
        startDate: "2026-01-05",
        endDate: "2026-12-31",
        lastGenerated: "2026-03-05",
        paused: false,
        weekendAdjustment: "next",
        customFrequency: { monthDays: [5, -1], type: "monthly" } as never,
      },
    ],
  };
}

/** One ledger row from a map of column to raw (already guarded and quoted) cell. */
function row(cells: Record<string, string>, columns: readonly string[] = LedgerCsvColumns): string {
  return columns.map((c) => cells[c] ?? "").join(",");
}

function ledger(rows: string[], columns: readonly string[] = LedgerCsvColumns): string {
  return [columns.join(","), row({ record: "settings", id: "quillmoor.v1", currency: "USD" }, columns), ...rows, row({ record: "end", id: "quillmoor.v1" }, columns)]
    .map((line) => line + "\r\n")
    .join("");
}

const foodRow = row({ record: "category", id: "food", category: "Food", type: "expense", color: "#112233" });
const txRow = (over: Record<string, string> = {}) =>
  row({ record: "transaction", id: "t1", date: "2026-03-04", type: "expense", amount: "5.00", category: "Food", categoryId: "food", ...over });

function failure(run: () => unknown): string {
  try {
    run();
  } catch (e) {
    return (e as Error).message;
  }
  return "no failure";
}

describe("writeLedgerCsv", () => {
  it("writes the exact text of a small budget", () => {
    const expected =
      [
        header32,
        row({ record: "settings", id: "quillmoor.v1", currency: "EUR", startOfWeek: "1", defaultCategories: "false" }),
        row({ record: "category", id: "food", category: '"Food, drink"', type: "expense", color: "#112233", icon: "pi-cart", budgetLimit: "12.50", rollover: "true", rolloverFrom: "2026-01" }),
        row({ record: "category", id: "pay", category: "Pay", type: "income", color: "#445566" }),
        row({
          record: "transaction",
          id: "t1",
          date: "2026-03-04",
          type: "expense",
          amount: "1234.50",
          category: '"Food, drink"',
          categoryId: "food",
          description: `"'=SUM(A1) ""big"""`,
          merchant: '" Corner shop"',
          person: "O'Neil",
          tags: '"[""a"",""b c""]"',
          refund: "true",
          sourceId: "import-1",
          receiptId: "r1",
          isRecurring: "false",
        }),
        row({
          record: "transaction",
          id: "t2",
          date: "2026-03-05",
          type: "income",
          amount: "3.00",
          category: "Pay",
          categoryId: "pay",
          description: '"line1\nline2"',
          tags: "[]",
          isRecurring: "true",
          recurringId: "s1",
          scheduledDate: "2026-03-05",
        }),
        row({
          record: "schedule",
          id: "s1",
          type: "income",
          amount: "3.00",
          category: "Pay",
          categoryId: "pay",
          description: "''quoted",
          frequency: "custom",
          startDate: "2026-01-05",
          endDate: "2026-12-31",
          lastGenerated: "2026-03-05",
          paused: "false",
          weekendAdjustment: "next",
          customFrequency: '"{""type"":""monthly"",""monthDays"":[5,-1]}"',
        }),
        end32,
      ].join("\r\n") + "\r\n";
    const text = writeLedgerCsv(smallBudget());
    expect(text).toBe(expected);
    expect(text.startsWith("record,id,date,type,amount,")).toBe(true);
    expect(text.endsWith("\r\n" + end32 + "\r\n")).toBe(true);
  });

  it("switches the whole file to 34 columns when one transaction has a code", () => {
    const budget = smallBudget();
    budget.transactions[1] = { ...budget.transactions[1]!, barcode: "12345670" };
    const lines = writeLedgerCsv(budget).split("\r\n");
    expect(lines[0]).toBe(LedgerCsvExtendedColumns.join(","));
    for (const line of lines.slice(0, -1)) expect(splitLedgerCsv(line)[0]).toHaveLength(34);
    expect(lines[lines.length - 2]).toBe("end,quillmoor.v1" + ",".repeat(32));
    expect(splitLedgerCsv(lines[5]!)[0]!.slice(32)).toEqual(["", "12345670"]);
    budget.transactions[1] = { ...budget.transactions[1]!, barcode: "" };
    expect(writeLedgerCsv(budget).split("\r\n")[0]).toBe(header32);
  });
});

describe("formula guard", () => {
  it.each([
    ["=1+1", "'=1+1"],
    ["+1", "'+1"],
    ["-5", "'-5"],
    ["@a", "'@a"],
    [" -12", "' -12"],
    ["\u00a0\u3000=x", "'\u00a0\u3000=x"],
    ["\uff0b1", "'\uff0b1"],
    ["\uff1dA", "'\uff1dA"],
    ["'", "''"],
    ["'abc", "''abc"],
    ["\tx", "'\tx"],
    ["\rx", "'\rx"],
    ["\nx", "'\nx"],
    ["O'Neil", "O'Neil"],
    ["a=b", "a=b"],
    ["   ", "   "],
    ["", ""],
    ["\u200bx", "\u200bx"],
  ])("guards %j as %j and reads it back", (text, guarded) => {
    expect(guardFormula(text)).toBe(guarded);
    expect(unguardFormula(guarded)).toBe(text);
  });

  it("leaves apostrophe cells alone that the guard did not make", () => {
    expect(unguardFormula("'abc")).toBe("'abc");
    expect(unguardFormula("'")).toBe("'");
  });

  it("round-trips every text built from the characters the guard looks at", () => {
    const alphabet = ["'", "=", "-", " ", "\t", "\n", "a", "\uff0d", "\u3000", "\ufeff"];
    const texts = [""];
    for (let len = 0; len < 3; len++) {
      for (const t of texts.slice()) for (const c of alphabet) texts.push(t + c);
    }
    for (const text of texts) expect(unguardFormula(guardFormula(text))).toBe(text);
  });
});

describe("parseCsvBool", () => {
  it.each([
    ["", undefined],
    ["true", true],
    ["TRUE", true],
    ["1", true],
    ["False", false],
    ["0", false],
  ])("%j reads as %j", (cell, value) => expect(parseCsvBool(cell)).toBe(value));

  it.each(["yes", " true", "2"])("%j fails", (cell) => expect(failure(() => parseCsvBool(cell))).toBe("Expected true or false."));
});

describe("splitter", () => {
  it.each([
    ["a\nb\r\n", "\n"],
    ["a\r\nb\r\n", "\r\n"],
    ["a\rb\r", "\r"],
    ["a\rb\r\nc\r", "\r"],
    ['"x\ny"\r\nb\r\n', "\r\n"],
    ["abc", "\n"],
  ])("guesses the line end of %j", (text, eol) => expect(guessLineEnd(text)).toBe(eol));

  it("splits quoted fields, doubled quotes, spaces after a closing quote and blank rows", () => {
    const text = 'a,"b,""c""\r\nd"  ,e\r\n\r\n  ,\t\r\n"",""\r\nf,\r\nlast';
    expect(splitLedgerCsv(text)).toEqual([
      ["a", 'b,"c"\r\nd', "e"],
      ["f", ""],
      ["last"],
    ]);
  });

  it.each(['a,"b', 'a,"b"x,c', 'a,"b" x', '"a"b\r\n'])("refuses %j", (text) => {
    expect(failure(() => splitLedgerCsv(text))).toBe("The ledger is too large or is not a valid CSV.");
  });
});

describe("readLedgerCsv", () => {
  it("reads back what it wrote, and writing again gives the same text", () => {
    const budget = normalizeBudget(smallBudget());
    const text = writeLedgerCsv(budget);
    const read = readLedgerCsv(text);
    expect(read).toEqual(budget);
    expect(writeLedgerCsv(read)).toBe(text);

    const base = emptyBudget();
    expect(readLedgerCsv(writeLedgerCsv(base))).toEqual(normalizeBudget(base));
  });

  it("reads empty merchant, person and icon texts back as absent", () => {
    const budget = normalizeBudget(smallBudget());
    budget.transactions[0] = { ...budget.transactions[0]!, merchant: "", person: "" };
    budget.categories[1] = { ...budget.categories[1]!, icon: "" };
    const read = readLedgerCsv(writeLedgerCsv(budget));
    expect(read.transactions[0]).not.toHaveProperty("merchant");
    expect(read.transactions[0]).not.toHaveProperty("person");
    expect(read.categories[1]).not.toHaveProperty("icon");
  });

  it("tolerates a byte-order mark, other line ends, blank rows and a missing final line end", () => {
    const text = writeLedgerCsv(normalizeBudget(smallBudget()));
    const expected = readLedgerCsv(text);
    // Line breaks inside quoted cells keep their own form, so only row ends change.
    const rowEnds = (eol: string) => text.replace(/\r\n(?=(?:[^"]*"[^"]*")*[^"]*$)/g, eol);
    const variants = [
      "\ufeff" + text,
      rowEnds("\n"),
      rowEnds("\r"),
      text.slice(0, -2),
      text.replace("\r\ncategory,", "\r\n\r\n , ,\t\r\ncategory,") + "\r\n\r\n",
    ];
    for (const variant of variants) expect(readLedgerCsv(variant)).toEqual(expected);
  });

  it("takes cells by the header's names when the columns are swapped", () => {
    const order = [...LedgerCsvColumns].reverse();
    const text = ledger([row({ record: "category", id: "food", category: "Food", type: "expense", color: "#112233" }, order),
      row({ record: "transaction", id: "t1", date: "2026-03-04", type: "expense", amount: "5.00", category: "Food", categoryId: "food", description: "'=x" }, order)], order);
    const read = readLedgerCsv(text);
    expect(read.transactions).toEqual([
      { id: "t1", date: "2026-03-04", type: "expense", amount: 5, category: "food", description: "=x", isRecurring: false },
    ]);
  });

  it("reads empty week-start and default-category cells as their defaults", () => {
    const read = readLedgerCsv(ledger([foodRow]));
    expect(read.settings).toEqual({ currency: "USD", startOfWeek: 0, defaultCategories: true });
  });

  const badJson = (() => {
    try {
      JSON.parse("[1,");
    } catch (e) {
      return (e as Error).message;
    }
    return "";
  })();

  it.each([
    ["no rows at all", "", "Select a full Quillmoor CSV. Use Import for individual transaction exports."],
    ["only blank rows", "\r\n \r\n", "Select a full Quillmoor CSV. Use Import for individual transaction exports."],
    ["a header of 33 columns", ledger([], [...LedgerCsvColumns, "extra"]), "Select a full Quillmoor CSV. Use Import for individual transaction exports."],
    ["a misspelt name", ledger([], LedgerCsvColumns.map((c) => (c === "tags" ? "Tags" : c))), "Select a full Quillmoor CSV. Use Import for individual transaction exports."],
    ["a duplicated name", ledger([], LedgerCsvColumns.map((c) => (c === "tags" ? "id" : c))), "Select a full Quillmoor CSV. Use Import for individual transaction exports."],
    ["a guarded header name", ledger([], LedgerCsvColumns.map((c) => (c === "tags" ? "'tags" : c))), "Select a full Quillmoor CSV. Use Import for individual transaction exports."],
    ["an unclosed quote", ledger([txRow({ description: '"open' })]), "The ledger is too large or is not a valid CSV."],
    ["a short row after blank rows", `${header32}\r\n\r\n${row({ record: "settings", id: "quillmoor.v1", currency: "USD" })}\r\n${foodRow}\r\n \r\n${txRow()}\r\n${txRow().slice(0, -1)}\r\n${end32}\r\n`, "Check the columns on ledger row 5."],
    ["a long end row", ledger([foodRow]).replace(/\r\n$/, ",\r\n"), "Check the columns on ledger row 4."],
    ["no settings row first", ledger([foodRow]).replace("settings,", "category,"), "Incomplete or unsupported budget file. The original is untouched."],
    ["another marker", ledger([foodRow]).replace("end,quillmoor.v1", "end,quillmoor.v2"), "Incomplete or unsupported budget file. The original is untouched."],
    ["rows after the end row", ledger([foodRow]) + txRow() + "\r\n", "Incomplete or unsupported budget file. The original is untouched."],
    ["only a header and settings", `${header32}\r\n${row({ record: "settings", id: "quillmoor.v1" })}\r\n`, "Incomplete or unsupported budget file. The original is untouched."],
    ["a bad budget limit", ledger([row({ record: "category", id: "food", category: "Food", type: "expense", color: "#112233", budgetLimit: "1.234" })]), "Use a number with up to two decimal places."],
    ["a zero budget limit", ledger([row({ record: "category", id: "food", category: "Food", type: "expense", color: "#112233", budgetLimit: "0" })]), "Enter an amount between 0.01 and 1,000,000,000."],
    ["a bad rollover", ledger([row({ record: "category", id: "food", category: "Food", type: "expense", color: "#112233", rollover: "yes" })]), "Expected true or false."],
    ["a name that disagrees", ledger([foodRow, txRow({ category: "Drink" })]), "Category name and ID disagree for t1."],
    ["an unknown category id", ledger([foodRow, txRow({ categoryId: "nope", category: "" })]), "Category name and ID disagree for t1."],
    ["an unknown record with empty category cells", ledger([foodRow, row({ record: "note", id: "n1" })]), "Category name and ID disagree for n1."],
    ["an unknown record", ledger([foodRow, row({ record: "note", id: "n1", category: "Food", categoryId: "food" })]), "Unknown record type. The file has not been changed."],
    ["a second settings row", ledger([foodRow, row({ record: "settings", id: "quillmoor.v1", category: "Food", categoryId: "food" })]), "Unknown record type. The file has not been changed."],
    ["a bad amount", ledger([foodRow, txRow({ amount: "-5", tags: '"[1,"' })]), "Use a number with up to two decimal places."],
    ["bad tags", ledger([foodRow, txRow({ tags: '"[1,"', refund: "maybe" })]), badJson],
    ["a bad refund", ledger([foodRow, txRow({ refund: "maybe", isRecurring: "maybe" })]), "Expected true or false."],
    ["a transaction and a schedule with one id", ledger([foodRow, txRow(), row({ record: "schedule", id: "t1", type: "expense", amount: "1.00", category: "Food", categoryId: "food", frequency: "monthly", startDate: "2026-01-01" })]), "Missing or duplicate entry ID in ledger."],
    ["ids that differ only by spaces", ledger([foodRow, txRow(), txRow({ id: '" t1"' })]), "Missing or duplicate entry ID in ledger."],
    ["an empty id", ledger([foodRow, txRow({ id: "" })]), "Missing or duplicate entry ID in ledger."],
    ["an entry of another type than its category", ledger([foodRow, txRow({ type: "income" })]), "The category is missing or has a different type."],
    ["a bad date", ledger([foodRow, txRow({ date: "2026-02-30" })]), "Check transactions.0.date \u2014 Use a valid date between 1900 and 2199."],
    ["a repeated category id", ledger([foodRow, foodRow]), "Two categories have the same ID. Resolve that in the backup first."],
    ["a schedule's bad pause flag", ledger([foodRow, row({ record: "schedule", id: "s1", type: "expense", amount: "1.00", category: "Food", categoryId: "food", paused: "no", customFrequency: "{" })]), "Expected true or false."],
  ])("refuses %s", (_name, text, message) => {
    expect(failure(() => readLedgerCsv(text))).toBe(message);
  });

  it("measures the size limit in UTF-8 bytes", () => {
    const pad = (bytes: number) => {
      const base = ledger([foodRow]);
      return base + " ".repeat(bytes - base.length);
    };
    expect(failure(() => readLedgerCsv(pad(ledgerSizeLimit)))).toBe("no failure");
    expect(failure(() => readLedgerCsv(pad(ledgerSizeLimit + 1)))).toBe("Choose a ledger smaller than 15 MB.");
    // Fewer characters than the limit, but more bytes.
    const euros = ledger([foodRow]) + "\u20ac".repeat(Math.ceil(ledgerSizeLimit / 3));
    expect(euros.length).toBeLessThan(ledgerSizeLimit);
    expect(failure(() => readLedgerCsv(euros))).toBe("Choose a ledger smaller than 15 MB.");
    // A byte-order mark counts too.
    expect(failure(() => readLedgerCsv("\ufeff" + pad(ledgerSizeLimit - 2)))).toBe("Choose a ledger smaller than 15 MB.");
    // A surrogate pair is four bytes wherever it falls, a lone surrogate three.
    const tooLarge = "Choose a ledger smaller than 15 MB.";
    const filled = (unit: string, size: number, extra: number) => {
      const base = ledger([foodRow]) + "x";
      const count = Math.floor((ledgerSizeLimit - base.length) / size);
      return base + unit.repeat(count) + "x".repeat(ledgerSizeLimit - base.length - count * size + extra);
    };
    for (const [unit, size] of [["\ud83d\ude00", 4], ["\ud800", 3], ["\u00e9\ud83d\ude00", 6]] as const) {
      expect(failure(() => readLedgerCsv(filled(unit, size, 0)))).not.toBe(tooLarge);
      expect(failure(() => readLedgerCsv(filled(unit, size, 1)))).toBe(tooLarge);
    }
  });

  it("reads back a budget whose quoted cell full of bare CRs straddles the line-end window", () => {
    // Long rows (64 long tags each) keep the window's row count far below the
    // 1,000 CRs of the cell that opens shortly before the window's end.
    const window = 1_048_576;
    const tags = (count: number) => Array.from({ length: count }, (_, i) => String(i).padEnd(128, "t"));
    const entry = (id: string, description: string, tagCount: number): BudgetDocument["transactions"][number] => ({
      id, date: "2026-03-04", type: "expense", amount: 1, category: "food", description, tags: tags(tagCount), isRecurring: false,
    });
    const build = (fillers: number, padTags: number, padText: number) =>
      normalizeBudget({
        ...smallBudget(),
        transactions: [
          ...Array.from({ length: fillers }, (_, i) => entry(`f${i}`, "", 64)),
          entry("pad", "x".repeat(padText), padTags),
          entry("edge", `x${"\r".repeat(999)}`, 0),
        ],
      });
    const cellStart = (budget: BudgetDocument) => writeLedgerCsv(budget).indexOf('"x\r');
    const target = window - 500;
    const fillerLength = cellStart(build(1, 0, 0)) - cellStart(build(0, 0, 0));
    const fillers = Math.floor((target - cellStart(build(0, 0, 0))) / fillerLength);
    const tagLength = cellStart(build(fillers, 2, 0)) - cellStart(build(fillers, 1, 0));
    const padTags = Math.floor((target - cellStart(build(fillers, 0, 0))) / tagLength);
    const budget = build(fillers, padTags, target - cellStart(build(fillers, padTags, 0)));
    const text = writeLedgerCsv(budget);
    expect(text.indexOf('"x\r')).toBe(target);

    expect(guessLineEnd(text)).toBe("\r\n");
    expect(readLedgerCsv(text)).toEqual(budget);
  });

  it("allows 51,503 rows and refuses one more", () => {
    const rows = (count: number) => "x\r\n".repeat(count);
    expect(splitLedgerCsv(rows(ledgerRowLimit))).toHaveLength(ledgerRowLimit);
    expect(failure(() => readLedgerCsv(rows(ledgerRowLimit)))).toBe(
      "Select a full Quillmoor CSV. Use Import for individual transaction exports.",
    );
    expect(failure(() => readLedgerCsv(rows(ledgerRowLimit + 1)))).toBe("The ledger is too large or is not a valid CSV.");
    // Blank rows do not count.
    expect(splitLedgerCsv(rows(ledgerRowLimit) + "\r\n".repeat(10))).toHaveLength(ledgerRowLimit);
  });
});

describe("checkLedgerEntries", () => {
  it("refuses a missing category instead of recovering it", () => {
    const budget = normalizeBudget(smallBudget());
    budget.transactions[0] = { ...budget.transactions[0]!, category: "gone" };
    expect(failure(() => checkLedgerEntries(budget))).toBe("The category is missing or has a different type.");
  });

  it("passes a sound document on to the whole-budget check", () => {
    const budget = smallBudget();
    expect(checkLedgerEntries(budget)).toEqual(normalizeBudget(smallBudget()));
  });
});

describe("fingerprints", () => {
  it("are the SHA-256 of the UTF-8 bytes, as the shell computes them over a file", async () => {
    // The same vectors as the shell's own fingerprint test.
    expect(await sha256Hex("")).toBe("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    expect(await sha256Hex("abc")).toBe("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A leading byte-order mark is part of the text and of its fingerprint.
    expect(await sha256Hex("\ufeffabc")).not.toBe(await sha256Hex("abc"));
    expect(await sha256Hex("\ud800")).toBe(await sha256Hex("\ufffd"));
    const text = writeLedgerCsv(normalizeBudget(smallBudget()));
    expect(await sha256Hex(text)).toMatch(/^[0-9a-f]{64}$/);
    expect(await sha256Hex(writeLedgerCsv(readLedgerCsv(text)))).toBe(await sha256Hex(text));
  });
});
