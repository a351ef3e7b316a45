// The transactions CSV: single transactions as a plain spreadsheet table.
// The cell-writing rules here are shared by every table the page exports
// (transactions and schedules), so a spreadsheet opens each the same way.

import Papa from "papaparse";
import { todayIso } from "./dates";
import type { Transaction } from "./records";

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
  "recurringId",
  "scheduledDate",
  "merchant",
  "person",
  "sourceId",
  "receiptId",
  "itemCode",
  "barcode",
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
  categoryNames?: ReadonlyMap<string, string> | Readonly<Record<string, string>>,
): string {
  const nameOf = (id: string): string => {
    if (!categoryNames) return id;
    const name = categoryNames instanceof Map ? categoryNames.get(id) : (categoryNames as Record<string, string>)[id];
    return typeof name === "string" ? name : id;
  };
  const rows = transactions.map((t): CsvCell[] => [
    t.id,
    t.date,
    t.type,
    t.amount,
    nameOf(t.category),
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
