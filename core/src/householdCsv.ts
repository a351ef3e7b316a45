// The household and bank CSV import: the transaction tab of a household
// budget spreadsheet, or a raw bank export, appended as transactions. Each
// imported row's id comes from its stable key, so a second import of the same
// or an overlapping file finds what is already in the budget.

import { sha256HexNow } from "./hash";
import { maxTransactions, maxCategoryNameLength } from "./limits";
import { appendNewEntries } from "./merge";
import { parseAmount } from "./money";
import { transactionSchema, type BudgetDocument, type EntryType, type Transaction } from "./records";
import { uncategorizedName } from "./totals";
import { isBlankRow, splitCsv } from "./transactionsCsv";

export const householdQuotesMessage = "Check the household CSV for missing quotes or columns.";
export const householdHeaderMessage = "Choose the transaction tab with Date, Merchant and Currency columns.";
export const householdLayoutMessage =
  "Choose the transaction tab with signed amounts and row keys, or a bank export with transaction IDs.";
export const householdRepeatedHeadingMessage = "A column name appears more than once.";
export const householdTooManyRowsMessage = "Too many rows for one budget.";
export const missingFieldsMessage = "Missing fields.";
export const stableKeyMessage = "A stable row key or transaction ID is required.";
export const signedAmountMessage = "Check the signed amount.";
export const withdrawalMessage = "Classify the withdrawal before importing.";
export const householdRowMessage = "Check the date, merchant, person or category.";
export const currencyMessage = (currency: string): string =>
  `Check the currency. This budget uses ${currency}.`;

/** The header row is looked for among this many first rows of the file. */
const headerSearchRows = 32;
/** Rows a file may hold in all: the transaction limit plus the rows up to and including the header. */
export const maxHouseholdRows = maxTransactions + headerSearchRows + 1;

/** A heading in its compared form: trimmed, lower-cased, white space runs as one space. */
export function normalizeHeading(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, " ");
}

/** M/D/YYYY as YYYY-MM-DD; any other text unchanged. */
export function parseUsDate(text: string): string {
  const match = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(text);
  if (!match) return text;
  return `${match[3]}-${match[1]!.padStart(2, "0")}-${match[2]!.padStart(2, "0")}`;
}

const signedAmountPattern = /^(?:\d+|\d{1,3}(?:,\d{3})+)(?:\.\d{1,2})?$/;

/** A spreadsheet amount: its value without sign, and whether it was negative. */
export function parseSignedAmount(text: string): { amount: number; negative: boolean } {
  let rest = text.trim();
  let negative = false;
  if (rest.startsWith("(") && rest.endsWith(")") && rest.length >= 2) {
    negative = true;
    rest = rest.slice(1, -1);
  } else if (rest.startsWith("-") || rest.startsWith("$-")) {
    negative = true;
  }
  for (const prefix of ["-$", "$-", "+$", "-", "$", "+"]) {
    if (rest.startsWith(prefix)) {
      rest = rest.slice(prefix.length);
      break;
    }
  }
  if (!signedAmountPattern.test(rest)) throw new Error(signedAmountMessage);
  return { amount: parseAmount(rest.replace(/,/g, "")), negative };
}

interface Layout {
  bank: boolean;
  amount: string;
  key: string;
  category: string;
  needed: readonly string[];
}

const householdLayout: Layout = {
  bank: false,
  amount: "signed amount",
  key: "row key",
  category: "budget category",
  needed: ["row key", "treatment", "signed amount", "currency"],
};
const householdHeadings = ["signed amount", "treatment", "budget category", "row key"];

const bankLayout: Layout = {
  bank: true,
  amount: "amount",
  key: "transaction id",
  category: "source category",
  needed: ["transaction id", "pending", "linked transfer id", "amount", "currency"],
};
const bankHeadings = ["amount", "transaction id", "pending", "linked transfer id", "source category"];

const treatments: ReadonlyMap<string, EntryType> = new Map([
  ["spending", "expense"],
  ["refund", "expense"],
  ["income", "income"],
  ["savings", "savings"],
]);

const notPending = new Set(["false", "0", "no"]);
// "incom" so that Income and Incoming both match.
const skippedBankCategory = /transfer|incom|credit.?card.?payment|loan.?payments/i;

export interface HouseholdResult {
  data: BudgetDocument;
  added: number;
  duplicates: number;
  /** One text per failed row: "Row " + number + " — " + message. */
  errors: string[];
  /** Rows left out without a message (review rows, transfers, pending, credits). */
  omitted: number;
}

/**
 * Reads a household tab or a bank export and appends its rows to the budget.
 * Whole-file problems fail with one message; a bad row becomes one error and
 * the reading goes on. Synchronous: row keys are fingerprinted with
 * `sha256HexNow`, without the platform's promise per digest.
 */
export function readHouseholdCsv(text: string, document: BudgetDocument): HouseholdResult {
  const body = text.replace(/^\uFEFF/, "");
  const raw = splitCsv(body);
  if (raw.problems.length > 0) throw new Error(householdQuotesMessage);
  const rows = raw.rows;
  // The line end after the last row ends that row; it starts no row of its own.
  if (/[\r\n]$/.test(body) && rows.length > 1 && rows[rows.length - 1]!.join("") === "") rows.pop();

  let headerAt = -1;
  let headings: string[] = [];
  for (let r = 0; r < Math.min(rows.length, headerSearchRows); r += 1) {
    const names = rows[r]!.map(normalizeHeading);
    if (names.includes("date") && names.includes("merchant") && names.includes("currency")) {
      headerAt = r;
      headings = names;
      break;
    }
  }
  if (headerAt < 0) throw new Error(householdHeaderMessage);
  const layout = householdHeadings.every((h) => headings.includes(h))
    ? householdLayout
    : bankHeadings.every((h) => headings.includes(h))
      ? bankLayout
      : undefined;
  if (!layout) throw new Error(householdLayoutMessage);
  const seen = new Set<string>();
  for (const heading of headings) {
    if (heading === "") continue;
    if (seen.has(heading)) throw new Error(householdRepeatedHeadingMessage);
    seen.add(heading);
  }
  if (rows.length > maxHouseholdRows) throw new Error(householdTooManyRowsMessage);

  const column = new Map<string, number>();
  headings.forEach((heading, index) => column.set(heading, index));
  const neededAt = Math.max(...layout.needed.map((name) => column.get(name)!));
  const cellOf = (cells: readonly string[], name: string): string => {
    const index = column.get(name);
    return index === undefined ? "" : (cells[index] ?? "").trim();
  };

  // The one set of known ids of the import: every transaction's id and
  // source id, and each row kept so far. Rows are told apart from the budget
  // and from each other here, so the merge appends them without a check of
  // its own.
  const known = new Set<string>();
  for (const entry of document.transactions) {
    known.add(entry.id);
    if (entry.sourceId !== undefined) known.add(entry.sourceId);
  }
  const currency = document.settings.currency;
  const kept: Transaction[] = [];
  const errors: string[] = [];
  let omitted = 0;
  let duplicates = 0;

  for (let r = headerAt + 1; r < rows.length; r += 1) {
    const cells = rows[r]!;
    if (isBlankRow(cells)) continue;
    const fail = (message: string): void => {
      errors.push(`Row ${r + 1} \u2014 ${message}`);
    };
    if (cells.length < headings.length && cells.length <= neededAt) {
      fail(missingFieldsMessage);
      continue;
    }
    const treatment = layout.bank ? "spending" : normalizeHeading(cellOf(cells, "treatment"));
    const type = treatments.get(treatment);
    if (type === undefined) {
      omitted += 1;
      continue;
    }
    const sourceCategory = cellOf(cells, layout.category);
    if (
      layout.bank &&
      (!notPending.has(cellOf(cells, "pending").toLowerCase()) ||
        cellOf(cells, "linked transfer id") !== "" ||
        skippedBankCategory.test(sourceCategory))
    ) {
      omitted += 1;
      continue;
    }
    const key = cellOf(cells, layout.key);
    if (key === "") {
      fail(stableKeyMessage);
      continue;
    }
    if (cellOf(cells, "currency").toUpperCase() !== currency) {
      fail(currencyMessage(currency));
      continue;
    }
    let signed: { amount: number; negative: boolean };
    try {
      signed = parseSignedAmount(cellOf(cells, layout.amount));
    } catch (failure) {
      fail((failure as Error).message);
      continue;
    }
    if (layout.bank && signed.negative) {
      omitted += 1;
      continue;
    }
    if (type === "savings" && signed.negative) {
      fail(withdrawalMessage);
      continue;
    }
    const id = `import-${sha256HexNow(key)}`;
    if (known.has(id) || known.has(key)) {
      duplicates += 1;
      continue;
    }
    const merchant = cellOf(cells, "merchant");
    const person = cellOf(cells, "person");
    const category = sourceCategory === "" ? uncategorizedName : sourceCategory;
    const candidate: Record<string, unknown> = {
      id,
      sourceId: id,
      date: parseUsDate(cellOf(cells, "date")),
      type,
      amount: signed.amount,
      description: merchant === "" ? category : merchant,
      category,
      isRecurring: false,
    };
    if (type === "expense" && (signed.negative || treatment === "refund")) candidate.refund = true;
    if (merchant !== "") candidate.merchant = merchant;
    if (person !== "") candidate.person = person;
    const checked = transactionSchema.safeParse(candidate);
    if (!checked.success || category.length > maxCategoryNameLength) {
      fail(householdRowMessage);
      continue;
    }
    kept.push(checked.data);
    known.add(id);
  }

  const merged = appendNewEntries(document, kept, false);
  return { data: merged.data, added: merged.added, duplicates, errors, omitted };
}
