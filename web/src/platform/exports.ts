// The page's exports: each model writer's text handed out through saveFile
// under its fixed file name.

import {
  backupFileName,
  backupText,
  schedulesCsvFileName,
  transactionsCsvFileName,
  writeSchedulesCsv,
  writeTransactionsCsv,
  type BudgetDocument,
  type CategoryNames,
  type RecurringTransaction,
  type Transaction,
} from "@core";
import { saveFile } from "./files";

/**
 * Saves the transactions as the transactions CSV. The Import & export page
 * passes every transaction with the names of all categories; the
 * Transactions page passes its list. Gives saveFile's result.
 */
export function exportTransactionsCsv(
  transactions: readonly Transaction[],
  categoryNames?: CategoryNames,
): Promise<boolean> {
  return saveFile(writeTransactionsCsv(transactions, categoryNames), transactionsCsvFileName(), "text/csv");
}

/** Saves the budget as the JSON backup under today's name. Gives saveFile's result. */
export function exportBackup(document: BudgetDocument): Promise<boolean> {
  return saveFile(backupText(document), backupFileName(), "application/json");
}

/** Saves the schedules as "schedules.csv". Gives saveFile's result. */
export function exportSchedulesCsv(
  rules: readonly RecurringTransaction[],
  categoryNames?: CategoryNames,
): Promise<boolean> {
  return saveFile(writeSchedulesCsv(rules, categoryNames), schedulesCsvFileName, "text/csv");
}
