// The full-ledger CSV: a whole budget (settings, categories, transactions and
// schedules) as one CSV text that a spreadsheet can open and that reads back
// without loss. The page and the assistant server use this one writer and
// reader, so the columns, the formula guard, the quoting, the limits, the
// order of the checks and every message are the same in both.
//
// The splitter is written by hand: the dialect (line-end guessing, spaces
// after a closing quote, blank-row skipping, exact error points) is the
// format's own.

import { toCents } from "./money";
import { parseAmount } from "./money";
import type { BudgetDocument, Category, CustomFrequency, RecurringTransaction, Transaction } from "./records";
import { normalizeBudget, toDocument } from "./repair";

/** A full-ledger CSV text. */
export type LedgerCsv = string;

/** What the shell gives for the linked CSV: its file name and its whole text as stored. */
export interface LedgerFile {
  name: string;
  text: string;
}

/** The columns of the full ledger, in the order the writer puts them. */
export const LedgerCsvColumns = [
  "record",
  "id",
  "date",
  "type",
  "amount",
  "category",
  "description",
  "merchant",
  "person",
  "tags",
  "refund",
  "sourceId",
  "receiptId",
  "categoryId",
  "isRecurring",
  "recurringId",
  "scheduledDate",
  "budgetLimit",
  "rollover",
  "rolloverFrom",
  "color",
  "icon",
  "frequency",
  "startDate",
  "endDate",
  "lastGenerated",
  "paused",
  "weekendAdjustment",
  "customFrequency",
  "currency",
  "startOfWeek",
  "defaultCategories",
] as const;

/** The extended layout, used when any transaction has an item code or barcode. */
export const LedgerCsvExtendedColumns = [...LedgerCsvColumns, "itemCode", "barcode"] as const;

export type LedgerCsvColumn = (typeof LedgerCsvExtendedColumns)[number];

/** The marker in the `id` cell of the settings row and the end row. */
export const ledgerMarker = "quillmoor.v1";
/** 15 MB of UTF-8. */
export const ledgerSizeLimit = 15 * 1024 * 1024;
/** The document limits plus the header, settings and end rows. */
export const ledgerRowLimit = 51_503;
/** The default name of a new ledger file. */
export const ledgerFileName = "Quillmoor.csv";

export const ledgerTooLargeMessage = "Choose a ledger smaller than 15 MB.";
export const ledgerInvalidCsvMessage = "The ledger is too large or is not a valid CSV.";
export const ledgerHeaderMessage = "Select a full Quillmoor CSV. Use Import for individual transaction exports.";
export const ledgerFramingMessage = "Incomplete or unsupported budget file. The original is untouched.";
export const ledgerUnknownRecordMessage = "Unknown record type. The file has not been changed.";
export const ledgerEntryIdMessage = "Missing or duplicate entry ID in ledger.";
export const ledgerCategoryTypeMessage = "The category is missing or has a different type.";
export const csvBoolMessage = "Expected true or false.";
export const ledgerRowColumnsMessage = (row: number): string => `Check the columns on ledger row ${row}.`;
export const ledgerCategoryMismatchMessage = (id: string): string => `Category name and ID disagree for ${id}.`;

// ---------------------------------------------------------------------------
// Formula guard

/** The white space that may stand before a formula's first character. */
const guardSpace = new Set([
  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0xa0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
  0x2007, 0x2008, 0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000, 0xfeff,
]);
/** = + @ - and their full-width forms. */
const formulaStarts = new Set([0x3d, 0x2b, 0x40, 0x2d, 0xff1d, 0xff0b, 0xff20, 0xff0d]);

function needsGuard(text: string): boolean {
  if (text.length === 0) return false;
  const first = text.charCodeAt(0);
  if (first === 0x27 || first === 0x09 || first === 0x0d || first === 0x0a) return true;
  let i = 0;
  while (i < text.length && guardSpace.has(text.charCodeAt(i))) i++;
  return i < text.length && formulaStarts.has(text.charCodeAt(i));
}

/**
 * Puts one apostrophe before a text that a spreadsheet could take for a
 * formula (or that begins with an apostrophe, a tab or a line break), so
 * that opening the ledger never runs anything.
 */
export function guardFormula(text: string): string {
  return needsGuard(text) ? `'${text}` : text;
}

/** Removes the apostrophe that `guardFormula` added; any other cell stays. */
export function unguardFormula(cell: string): string {
  if (cell.charCodeAt(0) !== 0x27) return cell;
  const rest = cell.slice(1);
  return needsGuard(rest) ? rest : cell;
}

// ---------------------------------------------------------------------------
// Cells

type CellValue = string | number | boolean | null | undefined;

function encodeCell(value: CellValue): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return guardFormula(value);
  if (typeof value === "number") return String(value);
  return value ? "true" : "false";
}

const quoteTriggers = /[",\r\n\uFEFF]/;

function quoteCell(cell: string): string {
  if (
    quoteTriggers.test(cell) ||
    (cell.length > 0 && (cell.charCodeAt(0) === 0x20 || cell.charCodeAt(cell.length - 1) === 0x20))
  ) {
    return `"${cell.replace(/"/g, '""')}"`;
  }
  return cell;
}

/** The cells of one row: each column's value of the record, encoded and guarded. */
export function toCsvCells(columns: readonly string[], record: Readonly<Record<string, CellValue>>): string[] {
  return columns.map((column) => encodeCell(record[column]));
}

/** "true"/"1" and "false"/"0" in any letter case; an empty cell is absent. */
export function parseCsvBool(cell: string): boolean | undefined {
  if (cell === "") return undefined;
  const lower = cell.toLowerCase();
  if (lower === "true" || lower === "1") return true;
  if (lower === "false" || lower === "0") return false;
  throw new Error(csvBoolMessage);
}

// ---------------------------------------------------------------------------
// Writer

/** An amount with exactly two decimals, no sign and no grouping. */
function amountText(amount: number | undefined): string | undefined {
  if (amount === undefined || amount === null) return undefined;
  const cents = Math.abs(toCents(amount));
  const whole = Math.floor(cents / 100);
  const part = cents % 100;
  return `${whole}.${part < 10 ? "0" : ""}${part}`;
}

function frequencyJson(rule: CustomFrequency | undefined): string | undefined {
  if (rule === undefined || rule === null) return undefined;
  const { type, ...rest } = rule as { type: string } & Record<string, unknown>;
  return JSON.stringify({ type, ...rest });
}

function hasCode(value: string | undefined): boolean {
  return value !== undefined && value !== null && value !== "";
}

/** The budget as its full-ledger CSV text. Does not validate. */
export function writeLedgerCsv(document: BudgetDocument): LedgerCsv {
  const { settings, categories, transactions, recurringTransactions } = toDocument(document);
  const extended = transactions.some((t) => hasCode(t.itemCode) || hasCode(t.barcode));
  const columns: readonly string[] = extended ? LedgerCsvExtendedColumns : LedgerCsvColumns;
  const names = new Map<string, string>();
  for (const category of categories) names.set(category.id, category.name);

  const lines: string[] = [columns.join(",")];
  const add = (record: Record<string, CellValue>): void => {
    lines.push(toCsvCells(columns, record).map(quoteCell).join(","));
  };

  add({
    record: "settings",
    id: ledgerMarker,
    currency: settings.currency,
    startOfWeek: settings.startOfWeek,
    defaultCategories: settings.defaultCategories,
  });
  for (const c of categories) {
    add({
      record: "category",
      id: c.id,
      category: c.name,
      type: c.type,
      color: c.color,
      icon: c.icon,
      budgetLimit: amountText(c.budgetLimit),
      rollover: c.rollover,
      rolloverFrom: c.rolloverFrom,
    });
  }
  for (const t of transactions) {
    add({
      record: "transaction",
      id: t.id,
      date: t.date,
      type: t.type,
      amount: amountText(t.amount),
      category: names.get(t.category),
      categoryId: t.category,
      description: t.description,
      merchant: t.merchant,
      person: t.person,
      tags: t.tags === undefined || t.tags === null ? undefined : JSON.stringify(t.tags),
      refund: t.refund,
      sourceId: t.sourceId,
      receiptId: t.receiptId,
      isRecurring: t.isRecurring ?? false,
      recurringId: t.recurringId,
      scheduledDate: t.scheduledDate,
      itemCode: t.itemCode,
      barcode: t.barcode,
    });
  }
  for (const s of recurringTransactions) {
    add({
      record: "schedule",
      id: s.id,
      type: s.type,
      amount: amountText(s.amount),
      category: names.get(s.category),
      categoryId: s.category,
      description: s.description,
      frequency: s.frequency,
      startDate: s.startDate,
      endDate: s.endDate,
      lastGenerated: s.lastGenerated,
      paused: s.paused,
      weekendAdjustment: s.weekendAdjustment,
      customFrequency: frequencyJson(s.customFrequency),
    });
  }
  add({ record: "end", id: ledgerMarker });
  return lines.join("\r\n") + "\r\n";
}

// ---------------------------------------------------------------------------
// Splitter

/** The UTF-8 length of a text; a lone surrogate counts as U+FFFD. */
function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        bytes += 4;
        i++;
      } else {
        bytes += 3;
      }
    } else bytes += 3;
  }
  return bytes;
}

function exceedsSizeLimit(text: string): boolean {
  if (text.length > ledgerSizeLimit) return true;
  if (text.length * 3 <= ledgerSizeLimit) return false;
  return utf8Length(text) > ledgerSizeLimit;
}

const guessWindow = 1_048_576;

/**
 * The line end of a text, judged from its first 1,048,576 characters with
 * the quoted stretches left out: LF when there is no CR or the first LF comes
 * first; otherwise CR LF when at least half of the CRs are followed by an
 * LF; otherwise CR.
 */
export function guessLineEnd(text: string): "\n" | "\r\n" | "\r" {
  const sample = text.length > guessWindow ? text.slice(0, guessWindow) : text;
  let crs = 0;
  let crlf = 0;
  let firstCr = -1;
  let firstLf = -1;
  let i = 0;
  // `pos` counts the characters kept outside quoted stretches, so that the
  // first CR and the first LF are compared in the text as it stands without them.
  let pos = 0;
  let afterCr = false;
  while (i < sample.length) {
    const c = sample.charCodeAt(i);
    if (c === 0x22) {
      const close = sample.indexOf('"', i + 1);
      if (close < 0) {
        // An unclosed quote is not a quoted stretch; its text is kept.
        i++;
        pos++;
        afterCr = false;
        continue;
      }
      i = close + 1;
      continue;
    }
    if (c === 0x0d) {
      crs++;
      if (firstCr < 0) firstCr = pos;
      afterCr = true;
    } else {
      if (c === 0x0a) {
        if (firstLf < 0) firstLf = pos;
        if (afterCr) crlf++;
      }
      afterCr = false;
    }
    i++;
    pos++;
  }
  if (crs === 0 || (firstLf >= 0 && firstLf < firstCr)) return "\n";
  return crlf * 2 >= crs ? "\r\n" : "\r";
}

class InvalidCsv extends Error {
  constructor() {
    super(ledgerInvalidCsvMessage);
  }
}

function isBlank(row: readonly string[]): boolean {
  for (const cell of row) if (cell.trim() !== "") return false;
  return true;
}

/**
 * Splits a text into rows of cells by the ledger's dialect. Blank rows are
 * left out; more than `maxRows` kept rows, an unclosed quoted field, or
 * anything but spaces between a closing quote and the next comma or line end
 * is a failure.
 */
export function splitLedgerCsv(text: string, maxRows = ledgerRowLimit): string[][] {
  const rows: string[][] = [];
  const n = text.length;
  if (n === 0) return rows;
  const eol = guessLineEnd(text);
  const eolFirst = eol.charCodeAt(0);
  const eolPair = eol.length === 2;
  const atEol = (i: number): boolean =>
    text.charCodeAt(i) === eolFirst && (!eolPair || text.charCodeAt(i + 1) === 0x0a);

  let row: string[] = [];
  const endRow = (): void => {
    if (!isBlank(row)) {
      if (rows.length >= maxRows) throw new InvalidCsv();
      rows.push(row);
    }
    row = [];
  };

  let i = 0;
  for (;;) {
    // At the start of a field.
    if (i < n && text.charCodeAt(i) === 0x22) {
      let value = "";
      let from = i + 1;
      for (;;) {
        const quote = text.indexOf('"', from);
        if (quote < 0) throw new InvalidCsv();
        if (text.charCodeAt(quote + 1) === 0x22) {
          value += text.slice(from, quote + 1);
          from = quote + 2;
          continue;
        }
        value += text.slice(from, quote);
        i = quote + 1;
        break;
      }
      while (i < n && text.charCodeAt(i) === 0x20) i++;
      row.push(value);
      if (i >= n) {
        endRow();
        break;
      }
      if (text.charCodeAt(i) === 0x2c) {
        i++;
        continue;
      }
      if (!atEol(i)) throw new InvalidCsv();
      i += eol.length;
      endRow();
      if (i >= n) break;
      continue;
    }
    let j = i;
    while (j < n) {
      const c = text.charCodeAt(j);
      if (c === 0x2c || (c === eolFirst && (!eolPair || text.charCodeAt(j + 1) === 0x0a))) break;
      j++;
    }
    row.push(text.slice(i, j));
    if (j >= n) {
      endRow();
      break;
    }
    if (text.charCodeAt(j) === 0x2c) {
      i = j + 1;
      continue;
    }
    i = j + eol.length;
    endRow();
    if (i >= n) break;
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Reader

/** Reads one row's cells by column name, with the formula guard removed. */
type Cells = (column: LedgerCsvColumn) => string;

function optionalAmount(cell: string): number | undefined {
  return cell === "" ? undefined : parseAmount(cell);
}

function optionalJson(cell: string): unknown {
  return cell === "" ? undefined : JSON.parse(cell);
}

/** Sets a field only when it has a value, so that absent stays absent. */
function put(target: Record<string, unknown>, key: string, value: unknown): void {
  if (value !== undefined && value !== "") target[key] = value;
}

const decimalPattern = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\s*$/;

function readStartOfWeek(cell: string): number {
  if (cell === "") return 0;
  return decimalPattern.test(cell) ? Number(cell) : Number.NaN;
}

/**
 * Reads a full-ledger CSV text into a checked, normalised budget, or fails
 * with exactly one message: that of the first check that fails. A ledger is
 * never repaired by renewing ids or by recovery categories.
 */
export function readLedgerCsv(text: string): BudgetDocument {
  if (exceedsSizeLimit(text)) throw new Error(ledgerTooLargeMessage);
  const body = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const rows = splitLedgerCsv(body);

  const header = rows[0];
  const expected: readonly string[] =
    header?.length === LedgerCsvExtendedColumns.length ? LedgerCsvExtendedColumns : LedgerCsvColumns;
  if (header === undefined || header.length !== expected.length) throw new Error(ledgerHeaderMessage);
  const index = new Map<string, number>();
  header.forEach((name, position) => index.set(name, position));
  if (!expected.every((name) => index.has(name))) throw new Error(ledgerHeaderMessage);

  for (let r = 1; r < rows.length; r++) {
    if (rows[r]!.length !== header.length) throw new Error(ledgerRowColumnsMessage(r + 1));
  }

  // The position of every column in this file's header; -1 for the code
  // columns of a 32-column file.
  const positions = new Map<string, number>();
  for (const column of LedgerCsvExtendedColumns) positions.set(column, index.get(column) ?? -1);
  const cellsOf = (row: readonly string[]): Cells => (column) => {
    const at = positions.get(column)!;
    if (at < 0) return "";
    const cell = row[at]!;
    return cell.charCodeAt(0) === 0x27 ? unguardFormula(cell) : cell;
  };

  const first = rows[1];
  const last = rows[rows.length - 1];
  if (rows.length < 3 || first === undefined || last === undefined) throw new Error(ledgerFramingMessage);
  const settingsRow = cellsOf(first);
  const endRow = cellsOf(last);
  if (
    settingsRow("record") !== "settings" ||
    settingsRow("id") !== ledgerMarker ||
    endRow("record") !== "end" ||
    endRow("id") !== ledgerMarker
  ) {
    throw new Error(ledgerFramingMessage);
  }
  const bodyRows: Cells[] = [];
  for (let r = 2; r < rows.length - 1; r++) bodyRows.push(cellsOf(rows[r]!));

  const categories: Record<string, unknown>[] = [];
  for (const cell of bodyRows) {
    if (cell("record") !== "category") continue;
    const category: Record<string, unknown> = {
      id: cell("id"),
      name: cell("category"),
      type: cell("type"),
      color: cell("color"),
    };
    put(category, "icon", cell("icon"));
    put(category, "budgetLimit", optionalAmount(cell("budgetLimit")));
    put(category, "rollover", parseCsvBool(cell("rollover")));
    put(category, "rolloverFrom", cell("rolloverFrom"));
    categories.push(category);
  }
  const names = new Map<string, string>();
  for (const category of categories) names.set(category.id as string, category.name as string);

  const transactions: Record<string, unknown>[] = [];
  const schedules: Record<string, unknown>[] = [];
  for (const cell of bodyRows) {
    const record = cell("record");
    if (record === "category") continue;
    const id = cell("id");
    const categoryId = cell("categoryId");
    const name = names.get(categoryId);
    if (name === undefined || name !== cell("category")) throw new Error(ledgerCategoryMismatchMessage(id));
    if (record === "transaction") {
      const amount = parseAmount(cell("amount"));
      const tags = optionalJson(cell("tags"));
      const refund = parseCsvBool(cell("refund"));
      const isRecurring = parseCsvBool(cell("isRecurring")) ?? false;
      const entry: Record<string, unknown> = {
        id,
        amount,
        type: cell("type"),
        category: categoryId,
        description: cell("description"),
        date: cell("date"),
      };
      if (tags !== undefined) entry.tags = tags;
      put(entry, "merchant", cell("merchant"));
      put(entry, "person", cell("person"));
      put(entry, "sourceId", cell("sourceId"));
      put(entry, "receiptId", cell("receiptId"));
      put(entry, "itemCode", cell("itemCode"));
      put(entry, "barcode", cell("barcode"));
      put(entry, "refund", refund);
      entry.isRecurring = isRecurring;
      put(entry, "recurringId", cell("recurringId"));
      put(entry, "scheduledDate", cell("scheduledDate"));
      transactions.push(entry);
    } else if (record === "schedule") {
      const amount = parseAmount(cell("amount"));
      const paused = parseCsvBool(cell("paused"));
      const customFrequency = optionalJson(cell("customFrequency"));
      const rule: Record<string, unknown> = {
        id,
        amount,
        type: cell("type"),
        category: categoryId,
        description: cell("description"),
        startDate: cell("startDate"),
      };
      put(rule, "endDate", cell("endDate"));
      put(rule, "lastGenerated", cell("lastGenerated"));
      put(rule, "paused", paused);
      rule.frequency = cell("frequency");
      put(rule, "weekendAdjustment", cell("weekendAdjustment"));
      if (customFrequency !== undefined) rule.customFrequency = customFrequency;
      schedules.push(rule);
    } else {
      throw new Error(ledgerUnknownRecordMessage);
    }
  }

  const document = {
    categories,
    transactions,
    recurringTransactions: schedules,
    settings: {
      currency: settingsRow("currency"),
      startOfWeek: readStartOfWeek(settingsRow("startOfWeek")),
      defaultCategories: parseCsvBool(settingsRow("defaultCategories")) ?? true,
    },
  };
  return checkLedgerEntries(document as unknown as BudgetDocument);
}

/**
 * The entry checks of a ledger, then `normalizeBudget`: every transaction
 * and schedule needs an id of its own (ids are compared trimmed, as the
 * records store them, so " t1" and "t1" count as one) and a category of its
 * own type. Nothing is repaired.
 */
export function checkLedgerEntries(document: BudgetDocument): BudgetDocument {
  const types = new Map<string, string>();
  for (const category of document.categories as readonly Category[]) {
    types.set(category.id, category.type);
  }
  const seen = new Set<string>();
  const entries: readonly (Transaction | RecurringTransaction)[][] = [
    document.transactions,
    document.recurringTransactions,
  ];
  for (const list of entries) {
    for (const entry of list) {
      const id = typeof entry.id === "string" ? entry.id.trim() : "";
      if (id === "" || seen.has(id)) throw new Error(ledgerEntryIdMessage);
      seen.add(id);
      if (types.get(entry.category) !== entry.type) throw new Error(ledgerCategoryTypeMessage);
    }
  }
  return normalizeBudget(document);
}
