// The full-ledger CSV: a whole budget (settings, categories, transactions and
// schedules) as one CSV text that a spreadsheet can open and that reads back
// without loss. The page and the assistant server use this one writer and
// reader, so the columns, the formula guard, the quoting, the limits, the
// order of the checks and every message are the same in both.
//
// The splitter is written by hand: the dialect (line-end guessing, spaces
// after a closing quote, blank-row skipping, exact error points) is the
// format's own.

import { parseAmount, toCents } from "./money";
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
  if (cell === "true") return true;
  if (cell === "false") return false;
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
  const columns: readonly LedgerCsvColumn[] = extended ? LedgerCsvExtendedColumns : LedgerCsvColumns;
  const names = new Map<string, string>();
  for (const category of categories) names.set(category.id, category.name);

  // Each row starts with every cell empty; only the cells its record type
  // fills are encoded, guarded and quoted, straight into their column.
  const at = {} as Record<LedgerCsvColumn, number>;
  for (const column of LedgerCsvExtendedColumns) at[column] = columns.indexOf(column);
  const empty: string[] = columns.map(() => "");
  let cells = empty.slice();
  const set = (column: LedgerCsvColumn, value: CellValue): void => {
    const position = at[column];
    if (position >= 0 && value !== undefined && value !== null) cells[position] = quoteCell(encodeCell(value));
  };
  const lines: string[] = [columns.join(",")];
  const add = (): void => {
    lines.push(cells.join(","));
    cells = empty.slice();
  };
  // The cells that transactions and schedules share.
  const setEntry = (e: Transaction | RecurringTransaction): void => {
    set("id", e.id);
    set("type", e.type);
    set("amount", amountText(e.amount));
    set("category", names.get(e.category));
    set("categoryId", e.category);
    set("description", e.description);
  };

  set("record", "settings");
  set("id", ledgerMarker);
  set("currency", settings.currency);
  set("startOfWeek", settings.startOfWeek);
  set("defaultCategories", settings.defaultCategories);
  add();
  for (const c of categories) {
    set("record", "category");
    set("id", c.id);
    set("category", c.name);
    set("type", c.type);
    set("color", c.color);
    set("icon", c.icon);
    set("budgetLimit", amountText(c.budgetLimit));
    set("rollover", c.rollover);
    set("rolloverFrom", c.rolloverFrom);
    add();
  }
  for (const t of transactions) {
    set("record", "transaction");
    setEntry(t);
    set("date", t.date);
    set("merchant", t.merchant);
    set("person", t.person);
    set("tags", t.tags === undefined || t.tags === null ? undefined : JSON.stringify(t.tags));
    set("refund", t.refund);
    set("sourceId", t.sourceId);
    set("receiptId", t.receiptId);
    set("isRecurring", t.isRecurring ?? false);
    set("recurringId", t.recurringId);
    set("scheduledDate", t.scheduledDate);
    set("itemCode", t.itemCode);
    set("barcode", t.barcode);
    add();
  }
  for (const s of recurringTransactions) {
    set("record", "schedule");
    setEntry(s);
    set("frequency", s.frequency);
    set("startDate", s.startDate);
    set("endDate", s.endDate);
    set("lastGenerated", s.lastGenerated);
    set("paused", s.paused);
    set("weekendAdjustment", s.weekendAdjustment);
    set("customFrequency", frequencyJson(s.customFrequency));
    add();
  }
  set("record", "end");
  set("id", ledgerMarker);
  add();
  return lines.join("\r\n") + "\r\n";
}

// ---------------------------------------------------------------------------
// Splitter

interface Utf8Encoder {
  encodeInto(text: string, into: Uint8Array): { read: number; written: number };
}

/** Texts are measured in pieces of this many code units. */
const measureChunk = 65_536;
let measureEncoder: Utf8Encoder | undefined;
let measureBuffer: Uint8Array | undefined;

/**
 * The UTF-8 length of a text; a lone surrogate counts as U+FFFD, as the
 * platform's encoder writes it. A surrogate pair is never cut between pieces.
 */
function utf8Length(text: string): number {
  measureEncoder ??= new (globalThis as unknown as { TextEncoder: new () => Utf8Encoder }).TextEncoder();
  measureBuffer ??= new Uint8Array(measureChunk * 3);
  let bytes = 0;
  for (let i = 0; i < text.length; ) {
    let end = Math.min(i + measureChunk, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end--;
    const piece = text.slice(i, end);
    bytes += measureEncoder.encodeInto(piece, measureBuffer).written;
    i = end;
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
 * LF; otherwise CR. A quote still open at the window's end ends the counting:
 * the line breaks of a quoted cell that the window cuts are the cell's own,
 * never line ends.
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
      if (close < 0) break;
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

/** A field's kind: taken as it stands, or quoted with doubled quotes inside. */
const plainField = 0;
const doubledQuotes = 1;

/**
 * The rows of a split text, kept as the positions of their fields in the
 * text rather than as strings: a 50,000-row ledger then costs a few typed
 * arrays instead of millions of short-lived strings and arrays, and only the
 * cells that the reader asks for become strings.
 */
class LedgerRows {
  private starts = new Int32Array(1024);
  private ends = new Int32Array(1024);
  private kinds = new Uint8Array(1024);
  private fields = 0;
  /** Field number of each kept row's first field; one more entry closes the last row. */
  private rowStarts = new Int32Array(256);
  private rows = 0;
  private open = 0;

  constructor(private readonly text: string) {}

  /** How many rows were kept. */
  get count(): number {
    return this.rows;
  }

  /** How many cells row `r` has. */
  width(r: number): number {
    return this.rowStarts[r + 1]! - this.rowStarts[r]!;
  }

  /** The text of cell `c` of row `r`, as the file holds it after unquoting. */
  cell(r: number, c: number): string {
    const k = this.rowStarts[r]! + c;
    const start = this.starts[k]!;
    const end = this.ends[k]!;
    if (start === end) return "";
    const value = this.text.slice(start, end);
    return this.kinds[k] === doubledQuotes ? value.replaceAll('""', '"') : value;
  }

  /** Every cell of row `r`. */
  cells(r: number): string[] {
    const out: string[] = [];
    const width = this.width(r);
    for (let c = 0; c < width; c++) out.push(this.cell(r, c));
    return out;
  }

  addField(start: number, end: number, kind: number): void {
    if (this.fields === this.starts.length) {
      const size = this.fields * 2;
      this.starts = grown(this.starts, new Int32Array(size));
      this.ends = grown(this.ends, new Int32Array(size));
      this.kinds = grown(this.kinds, new Uint8Array(size));
    }
    this.starts[this.fields] = start;
    this.ends[this.fields] = end;
    this.kinds[this.fields] = kind;
    this.fields++;
  }

  /** Ends the open row: kept unless its cells, joined, are white space only. */
  endRow(maxRows: number): void {
    const first = this.open;
    const head = this.text.charCodeAt(this.starts[first]!);
    const plainHead = this.starts[first]! < this.ends[first]! && head > 0x20 && head < 0x7f;
    if (!plainHead) {
      // Only rows that begin with an empty or unusual cell need the full test.
      this.rowStarts[this.rows + 1] = this.fields;
      const blank = isBlank(this.cells(this.rows));
      if (blank) {
        this.fields = first;
        return;
      }
    }
    if (this.rows >= maxRows) throw new InvalidCsv();
    this.rows++;
    if (this.rows + 1 >= this.rowStarts.length) {
      this.rowStarts = grown(this.rowStarts, new Int32Array(this.rowStarts.length * 2));
    }
    this.rowStarts[this.rows] = this.fields;
    this.open = this.fields;
  }
}

function grown<T extends Int32Array | Uint8Array>(from: T, to: T): T {
  to.set(from);
  return to;
}

/**
 * Splits a text by the ledger's dialect into the positions of its rows and
 * cells. Blank rows are left out; more than `maxRows` kept rows, an unclosed
 * quoted field, or anything but spaces between a closing quote and the next
 * comma or line end is a failure.
 */
function scanLedgerCsv(text: string, maxRows = ledgerRowLimit): LedgerRows {
  const rows = new LedgerRows(text);
  const n = text.length;
  if (n === 0) return rows;
  const eol = guessLineEnd(text);
  const eolFirst = eol.charCodeAt(0);
  const eolPair = eol.length === 2;

  let i = 0;
  for (;;) {
    // At the start of a field.
    if (i < n && text.charCodeAt(i) === 0x22) {
      const start = i + 1;
      let from = start;
      let kind = plainField;
      let end: number;
      for (;;) {
        const quote = text.indexOf('"', from);
        if (quote < 0) throw new InvalidCsv();
        if (text.charCodeAt(quote + 1) === 0x22) {
          kind = doubledQuotes;
          from = quote + 2;
          continue;
        }
        end = quote;
        i = quote + 1;
        break;
      }
      while (i < n && text.charCodeAt(i) === 0x20) i++;
      rows.addField(start, end, kind);
      if (i >= n) {
        rows.endRow(maxRows);
        break;
      }
      if (text.charCodeAt(i) === 0x2c) {
        i++;
        continue;
      }
      if (text.charCodeAt(i) !== eolFirst || (eolPair && text.charCodeAt(i + 1) !== 0x0a)) throw new InvalidCsv();
      i += eol.length;
      rows.endRow(maxRows);
      if (i >= n) break;
      continue;
    }
    let j = i;
    while (j < n) {
      const c = text.charCodeAt(j);
      if (c === 0x2c || (c === eolFirst && (!eolPair || text.charCodeAt(j + 1) === 0x0a))) break;
      j++;
    }
    rows.addField(i, j, plainField);
    if (j >= n) {
      rows.endRow(maxRows);
      break;
    }
    if (text.charCodeAt(j) === 0x2c) {
      i = j + 1;
      continue;
    }
    i = j + eol.length;
    rows.endRow(maxRows);
    if (i >= n) break;
  }
  return rows;
}

/** The rows and cells of a text by the ledger's dialect, as strings. */
export function splitLedgerCsv(text: string, maxRows = ledgerRowLimit): string[][] {
  const rows = scanLedgerCsv(text, maxRows);
  const out: string[][] = [];
  for (let r = 0; r < rows.count; r++) out.push(rows.cells(r));
  return out;
}

// ---------------------------------------------------------------------------
// Reader

/** The position of each column in a file's header; -1 for a column it lacks. */
type Positions = Record<LedgerCsvColumn, number>;

/** One cell of a row, with the formula guard removed. */
function cellAt(rows: LedgerRows, r: number, position: number): string {
  if (position < 0) return "";
  const cell = rows.cell(r, position);
  return cell.charCodeAt(0) === 0x27 ? unguardFormula(cell) : cell;
}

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

/**
 * The fields that transactions and schedules share, in their stored order;
 * the amount is parsed first, so that a bad amount is the failure reported.
 */
function entryFields(rows: LedgerRows, r: number, at: Positions, id: string, categoryId: string): Record<string, unknown> {
  return {
    id,
    amount: parseAmount(cellAt(rows, r, at.amount)),
    type: cellAt(rows, r, at.type),
    category: categoryId,
    description: cellAt(rows, r, at.description),
  };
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
  const rows = scanLedgerCsv(body);

  const header = rows.count > 0 ? rows.cells(0) : undefined;
  const expected: readonly string[] =
    header?.length === LedgerCsvExtendedColumns.length ? LedgerCsvExtendedColumns : LedgerCsvColumns;
  if (header === undefined || header.length !== expected.length) throw new Error(ledgerHeaderMessage);
  const index = new Map<string, number>();
  header.forEach((name, position) => index.set(name, position));
  if (!expected.every((name) => index.has(name))) throw new Error(ledgerHeaderMessage);

  for (let r = 1; r < rows.count; r++) {
    if (rows.width(r) !== header.length) throw new Error(ledgerRowColumnsMessage(r + 1));
  }

  // Looked up once per file, so that each cell is then one array read; the
  // code columns of a 32-column file read as empty.
  const at = {} as Positions;
  for (const column of LedgerCsvExtendedColumns) at[column] = index.get(column) ?? -1;

  const first = 1;
  const last = rows.count - 1;
  if (rows.count < 3) throw new Error(ledgerFramingMessage);
  if (
    cellAt(rows, first, at.record) !== "settings" ||
    cellAt(rows, first, at.id) !== ledgerMarker ||
    cellAt(rows, last, at.record) !== "end" ||
    cellAt(rows, last, at.id) !== ledgerMarker
  ) {
    throw new Error(ledgerFramingMessage);
  }
  // The record type of each body row (between the settings row and the end
  // row), read once for both passes.
  const records: string[] = [];
  for (let r = 2; r < last; r++) records.push(cellAt(rows, r, at.record));

  const categories: Record<string, unknown>[] = [];
  for (let r = 2; r < last; r++) {
    if (records[r - 2] !== "category") continue;
    const category: Record<string, unknown> = {
      id: cellAt(rows, r, at.id),
      name: cellAt(rows, r, at.category),
      type: cellAt(rows, r, at.type),
      color: cellAt(rows, r, at.color),
    };
    put(category, "icon", cellAt(rows, r, at.icon));
    put(category, "budgetLimit", optionalAmount(cellAt(rows, r, at.budgetLimit)));
    put(category, "rollover", parseCsvBool(cellAt(rows, r, at.rollover)));
    put(category, "rolloverFrom", cellAt(rows, r, at.rolloverFrom));
    categories.push(category);
  }
  const names = new Map<string, string>();
  for (const category of categories) names.set(category.id as string, category.name as string);

  const transactions: Record<string, unknown>[] = [];
  const schedules: Record<string, unknown>[] = [];
  for (let r = 2; r < last; r++) {
    const record = records[r - 2];
    if (record === "category") continue;
    const id = cellAt(rows, r, at.id);
    const categoryId = cellAt(rows, r, at.categoryId);
    const name = names.get(categoryId);
    if (name === undefined || name !== cellAt(rows, r, at.category)) throw new Error(ledgerCategoryMismatchMessage(id));
    if (record === "transaction") {
      const entry = entryFields(rows, r, at, id, categoryId);
      const tags = optionalJson(cellAt(rows, r, at.tags));
      const refund = parseCsvBool(cellAt(rows, r, at.refund));
      const isRecurring = parseCsvBool(cellAt(rows, r, at.isRecurring)) ?? false;
      entry.date = cellAt(rows, r, at.date);
      if (tags !== undefined) entry.tags = tags;
      put(entry, "merchant", cellAt(rows, r, at.merchant));
      put(entry, "person", cellAt(rows, r, at.person));
      put(entry, "sourceId", cellAt(rows, r, at.sourceId));
      put(entry, "receiptId", cellAt(rows, r, at.receiptId));
      put(entry, "itemCode", cellAt(rows, r, at.itemCode));
      put(entry, "barcode", cellAt(rows, r, at.barcode));
      put(entry, "refund", refund);
      entry.isRecurring = isRecurring;
      put(entry, "recurringId", cellAt(rows, r, at.recurringId));
      put(entry, "scheduledDate", cellAt(rows, r, at.scheduledDate));
      transactions.push(entry);
    } else if (record === "schedule") {
      const rule = entryFields(rows, r, at, id, categoryId);
      const paused = parseCsvBool(cellAt(rows, r, at.paused));
      const customFrequency = optionalJson(cellAt(rows, r, at.customFrequency));
      rule.startDate = cellAt(rows, r, at.startDate);
      put(rule, "endDate", cellAt(rows, r, at.endDate));
      put(rule, "lastGenerated", cellAt(rows, r, at.lastGenerated));
      put(rule, "paused", paused);
      rule.frequency = cellAt(rows, r, at.frequency);
      put(rule, "weekendAdjustment", cellAt(rows, r, at.weekendAdjustment));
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
      currency: cellAt(rows, first, at.currency),
      startOfWeek: readStartOfWeek(cellAt(rows, first, at.startOfWeek)),
      defaultCategories: parseCsvBool(cellAt(rows, first, at.defaultCategories)) ?? true,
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
