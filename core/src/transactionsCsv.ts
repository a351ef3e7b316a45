// The transactions CSV: single transactions as a plain spreadsheet table.
// The cell-writing and reading rules here are shared by every table the page
// exports and reads (transactions and schedules), so a spreadsheet opens each
// the same way.

import Papa from "papaparse";
import { todayIso } from "./dates";
import { parseAmount } from "./money";
import { newId, SchemaFailure, transactionSchema, type Transaction } from "./records";
import { uncategorizedName } from "./totals";

/** A cell before writing: absent values give an empty cell. */
export type CsvCell = string | number | boolean | undefined | null;

/**
 * The spreadsheet formula guard of exported tables: a text that begins with
 * "=", "+", "-", "@", a tab or a CR gets one "'" in front and is always
 * quoted. Numbers and bools are never guarded. (The full-ledger CSV has a
 * guard of its own with another rule.)
 */
export const spreadsheetFormulaStart = /^[=+\-@\t\r]/;

/**
 * Writes a table: the headings, then one row per record, cells separated by
 * "," and rows by CR LF, no line break after the last row and no byte-order
 * mark. A cell is quoted when guarded, when it holds a CR, LF, double quote,
 * byte-order mark or comma, or when it begins or ends with a space.
 */
export function writeCsvTable(headings: readonly string[], rows: readonly (readonly CsvCell[])[]): string {
  const text = Papa.unparse(
    { fields: [...headings], data: rows.map((row) => row.map((cell) => (cell === undefined ? null : cell))) },
    { delimiter: ",", newline: "\r\n", quoteChar: '"', escapeChar: '"', header: true, escapeFormulae: spreadsheetFormulaStart },
  );
  // A table with no rows is the header line alone, without its line end.
  return rows.length === 0 ? text.replace(/\r\n$/, "") : text;
}

/** A map from category id to category name. */
export type CategoryNames = ReadonlyMap<string, string> | Readonly<Record<string, string>>;

/** The category's name from the map, or the id itself when it has none. */
export function categoryNameOf(categoryNames: CategoryNames | undefined, id: string): string {
  if (!categoryNames) return id;
  const name = categoryNames instanceof Map ? categoryNames.get(id) : (categoryNames as Record<string, string>)[id];
  return typeof name === "string" ? name : id;
}

/** The plain text columns a transaction may leave empty, in export order. */
const optionalTextColumns = [
  "recurringId",
  "scheduledDate",
  "merchant",
  "person",
  "sourceId",
  "receiptId",
  "itemCode",
  "barcode",
] as const;

/** The columns of the transactions CSV, in the order they are written. */
export const transactionsCsvColumns = [
  "id",
  "date",
  "type",
  "amount",
  "category",
  "description",
  "tags",
  "isRecurring",
  ...optionalTextColumns,
  "refund",
] as const;

/** The export's file name for today's date. */
export function transactionsCsvFileName(): string {
  return `transactions-${todayIso()}.csv`;
}

/**
 * The transactions as CSV text. The category column holds the category's
 * name from `categoryNames` (id to name), or the stored id when the map has
 * none for it.
 */
export function writeTransactionsCsv(
  transactions: readonly Transaction[],
  categoryNames?: CategoryNames,
): string {
  const rows = transactions.map((t): CsvCell[] => [
    t.id,
    t.date,
    t.type,
    t.amount,
    categoryNameOf(categoryNames, t.category),
    t.description,
    JSON.stringify(t.tags ?? []),
    t.isRecurring,
    t.recurringId,
    t.scheduledDate,
    t.merchant,
    t.person,
    t.sourceId,
    t.receiptId,
    t.itemCode,
    t.barcode,
    t.refund === true ? "true" : t.refund === false ? "false" : undefined,
  ]);
  return writeCsvTable(transactionsCsvColumns, rows);
}

// ---------------------------------------------------------------------------
// Reading tables

/**
 * One parser problem: the 0-based index of the data row it concerns; -1 for
 * the heading row, so that index + 2 is always the row's number in the file.
 */
export interface CsvProblem {
  row: number;
  message: string;
}

/** A table read by `parseCsvRows`: each data row maps a heading to its cell. */
export interface CsvRows {
  rows: Record<string, string>[];
  problems: CsvProblem[];
}

/** Raw rows of a CSV text, blank rows kept, with the parser's quote problems. */
export interface RawCsv {
  rows: string[][];
  /** Quote problems, each with the 0-based index of its raw row. */
  problems: CsvProblem[];
}

/**
 * Splits a text into rows of cells: "," between cells, the double quote as
 * the quote character, one line-break style detected for the whole text.
 * Blank rows are kept, so raw row numbers match the file's rows.
 */
export function splitCsv(text: string): RawCsv {
  const parsed = Papa.parse<string[]>(text, {
    delimiter: ",",
    quoteChar: '"',
    escapeChar: '"',
    header: false,
    dynamicTyping: false,
    skipEmptyLines: false,
  });
  const problems = parsed.errors
    .filter((e) => e.type === "Quotes")
    .map((e) => ({ row: typeof e.row === "number" ? e.row : 0, message: e.message }));
  return { rows: parsed.data, problems };
}

/** True for a row whose cells are all empty or white space. */
export function isBlankRow(cells: readonly string[]): boolean {
  return cells.every((cell) => cell.trim() === "");
}

const guardedStart = /^'[=+@\-\t\r]/;

/**
 * Reads a table with a header row. Headings are trimmed and case-sensitive;
 * of a repeated heading the first column counts. Blank rows are skipped and
 * get no number. A cell that begins with "'" and a formula character loses
 * the apostrophe. A row with too many or too few cells is still given, with a
 * problem for it.
 */
export function parseCsvRows(text: string): CsvRows {
  const raw = splitCsv(text.trim().replace(/^\uFEFF/, ""));
  const rows: Record<string, string>[] = [];
  const problems: CsvProblem[] = [];
  if (raw.rows.length === 0) return { rows, problems };

  const headings = raw.rows[0]!.map((heading) => heading.trim());
  const columns: [string, number][] = [];
  const seen = new Set<string>();
  headings.forEach((heading, index) => {
    if (seen.has(heading)) return;
    seen.add(heading);
    columns.push([heading, index]);
  });

  // The data row index of each raw row: -1 for the heading row; a blank row
  // maps to the next data row, or past the last one at the end of the text.
  const dataIndex: number[] = [-1];
  for (let r = 1; r < raw.rows.length; r += 1) {
    const cells = raw.rows[r]!;
    dataIndex.push(rows.length);
    if (isBlankRow(cells)) continue;
    const row: Record<string, string> = {};
    for (const [heading, index] of columns) {
      if (index >= cells.length) continue;
      const cell = cells[index]!;
      row[heading] = guardedStart.test(cell) ? cell.slice(1) : cell;
    }
    if (cells.length !== headings.length) {
      const kind = cells.length > headings.length ? "Too many" : "Too few";
      problems.push({
        row: rows.length,
        message: `${kind} fields: expected ${headings.length} fields but parsed ${cells.length}`,
      });
    }
    rows.push(row);
  }
  for (const problem of raw.problems) {
    problems.push({ row: dataIndex[problem.row] ?? rows.length, message: problem.message });
  }
  problems.sort((a, b) => a.row - b.row);
  return { rows, problems };
}

export const switchMessage = "Use true or false for a switch.";

/** A switch cell: empty, "false" or "0" is false; "true" or "1" is true (any case, untrimmed). */
export function parseSwitch(cell: string | undefined | null): boolean {
  if (cell === undefined || cell === null || cell === "") return false;
  const lower = cell.toLowerCase();
  if (lower === "false" || lower === "0") return false;
  if (lower === "true" || lower === "1") return true;
  throw new Error(switchMessage);
}

/** The one-line description of a failed row. */
export function rowErrorText(failure: unknown): string {
  if (failure instanceof SchemaFailure) {
    return failure.issues
      .map((issue) => {
        const path = issue.path.map(String).join(".");
        return path === "" ? issue.message : `${path} \u2014 ${issue.message}`;
      })
      .join(", ");
  }
  if (failure instanceof Error) return failure.message;
  return "Invalid row";
}

/** A cell that counts as absent when empty or missing. */
export function presentCell(row: Readonly<Record<string, string>>, column: string): string | undefined {
  const cell = row[column];
  return cell === undefined || cell === "" ? undefined : cell;
}

/** A row that failed: its number in the file (the header is row 1) and why. */
export interface CsvRowError {
  row: number;
  message: string;
}

export interface TransactionsCsvResult {
  transactions: Transaction[];
  errors: CsvRowError[];
  skipped: number;
}

function readTags(cell: string | undefined): unknown {
  const text = cell?.trim();
  if (!text) return undefined;
  if (text.startsWith("[")) return JSON.parse(text) as unknown;
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

function transactionFromRow(row: Readonly<Record<string, string>>): Transaction {
  const amount = parseAmount(row.amount ?? "");
  const isRecurring = parseSwitch(row.isRecurring);
  const refund = parseSwitch(row.refund);
  const tags = readTags(row.tags);
  const category = row.category?.trim();
  const candidate: Record<string, unknown> = {
    id: presentCell(row, "id") ?? newId(),
    date: presentCell(row, "date"),
    type: presentCell(row, "type")?.trim().toLowerCase(),
    amount,
    category: category ? category : uncategorizedName,
    description: row.description,
    tags,
    isRecurring,
    refund: refund ? true : undefined,
  };
  for (const column of optionalTextColumns) candidate[column] = presentCell(row, column);
  return transactionSchema.parse(candidate);
}

/**
 * Reads a transactions CSV. Never fails as a whole: each row that cannot be
 * read becomes one error (numbered as in the file, the header being row 1,
 * blank rows not counted) and the valid rows are kept in file order. A parser
 * problem of a row that gives no data (the heading row, or a quote opened in
 * a blank last row) is an error of its own, so no problem goes unreported.
 */
export function readTransactionsCsv(text: string): TransactionsCsvResult {
  const { rows, problems } = parseCsvRows(text);
  const problemOf = new Map<number, string>();
  for (const problem of problems) if (!problemOf.has(problem.row)) problemOf.set(problem.row, problem.message);
  const transactions: Transaction[] = [];
  const errors: CsvRowError[] = [];
  const heading = problemOf.get(-1);
  if (heading !== undefined) errors.push({ row: 1, message: heading });
  rows.forEach((row, index) => {
    const problem = problemOf.get(index);
    if (problem !== undefined) {
      errors.push({ row: index + 2, message: problem });
      return;
    }
    try {
      transactions.push(transactionFromRow(row));
    } catch (failure) {
      errors.push({ row: index + 2, message: rowErrorText(failure) });
    }
  });
  const pastEnd = problemOf.get(rows.length);
  if (pastEnd !== undefined) errors.push({ row: rows.length + 2, message: pastEnd });
  return { transactions, errors, skipped: errors.length };
}
