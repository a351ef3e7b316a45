// The schedules CSV: the budget's recurring schedules as a table, written and
// read under the shared table rules of the transactions CSV. A schedules table
// is read all or nothing: one bad row refuses the whole file.

import { parseAmount } from "./money";
import { newId, recurringTransactionSchema, type RecurringTransaction } from "./records";
import { uncategorizedName } from "./totals";
import {
  categoryNameOf,
  parseCsvRows, parseSwitch, presentCell, rowErrorText, writeCsvTable,
  type CategoryNames,
  type CsvCell,
} from "./transactionsCsv";

/** The columns of the schedules CSV, in the order they are written. */
export const schedulesCsvColumns = [
  "id",
  "type",
  "amount",
  "category",
  "description",
  "frequency",
  "startDate",
  "endDate",
  "lastGenerated",
  "weekendAdjustment",
  "paused",
  "customFrequencyType",
  "customWeekdays",
  "customMonthDays",
  "customIntervalDays",
] as const;

export const schedulesCsvFileName = "schedules.csv";

/**
 * The schedules as CSV text; the category column holds the category's name
 * (or the stored id). No schedules give an empty text, without a header row.
 */
export function writeSchedulesCsv(rules: readonly RecurringTransaction[], categoryNames?: CategoryNames): string {
  if (rules.length === 0) return "";
  const rows = rules.map((rule): CsvCell[] => {
    const custom = rule.customFrequency;
    return [
      rule.id,
      rule.type,
      rule.amount,
      categoryNameOf(categoryNames, rule.category),
      rule.description,
      rule.frequency,
      rule.startDate,
      rule.endDate,
      rule.lastGenerated,
      rule.weekendAdjustment ?? "none",
      rule.paused ?? false,
      custom?.type,
      JSON.stringify(custom?.type === "weekly" ? custom.weekdays : []),
      JSON.stringify(custom?.type === "monthly" ? custom.monthDays : []),
      custom?.type === "interval" ? custom.intervalDays : undefined,
    ];
  });
  return writeCsvTable(schedulesCsvColumns, rows);
}

// A Map, not a plain object: a cell such as "constructor" must stay its own
// text and never find an inherited member.
const customTypeNames: ReadonlyMap<string, string> = new Map([
  ["weekdays", "weekly"],
  ["monthDays", "monthly"],
]);

// A number in decimal notation, spaces around it allowed. Anything else (hex
// such as 0x10, exponents, Infinity) reads as NaN, which the interval rule
// refuses.
const decimalNumber = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)\s*$/;

function intervalCell(cell: string | undefined): number {
  return cell !== undefined && decimalNumber.test(cell) ? Number(cell) : Number.NaN;
}

function jsonCell(cell: string | undefined): unknown {
  return cell === undefined || cell === "" ? [] : (JSON.parse(cell) as unknown);
}

function scheduleFromRow(row: Readonly<Record<string, string>>): RecurringTransaction {
  const id = presentCell(row, "id") ?? `recurring-${newId()}`;
  const category = presentCell(row, "category") ?? uncategorizedName;
  const amount = parseAmount(row.amount ?? "");
  const paused = parseSwitch(row.paused);
  const candidate: Record<string, unknown> = {
    id,
    type: row.type,
    amount,
    category,
    description: row.description,
    frequency: row.frequency,
    startDate: row.startDate,
    endDate: presentCell(row, "endDate"),
    lastGenerated: presentCell(row, "lastGenerated"),
    weekendAdjustment: presentCell(row, "weekendAdjustment") ?? "none",
    paused,
  };
  if (row.frequency === "custom") {
    const typeCell = row.customFrequencyType ?? "";
    const weekdays = jsonCell(row.customWeekdays);
    const monthDays = jsonCell(row.customMonthDays);
    candidate.customFrequency = {
      type: customTypeNames.get(typeCell) ?? typeCell,
      weekdays,
      monthDays,
      intervalDays: intervalCell(row.customIntervalDays),
    };
  }
  return recurringTransactionSchema.parse(candidate);
}

/**
 * Reads a schedules CSV into schedules in file order, or fails with one
 * message: the parser's first problem, or the first bad row.
 */
export function readSchedulesCsv(text: string): RecurringTransaction[] {
  const { rows, problems } = parseCsvRows(text);
  if (problems.length > 0) throw new Error(`Schedule CSV \u2014 ${problems[0]!.message}`);
  return rows.map((row, index) => {
    try {
      return scheduleFromRow(row);
    } catch (failure) {
      throw new Error(`Schedule row ${index + 2} \u2014 ${rowErrorText(failure)}`);
    }
  });
}
