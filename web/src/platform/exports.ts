// The page's exports: each model writer's text handed out through saveFile
// under its fixed file name.

import { transactionsCsvFileName, writeTransactionsCsv, type Transaction } from "@core";
import { saveFile } from "./files";

/**
 * Saves the transactions as the transactions CSV. The Import & export page
 * passes every transaction with the names of all categories; the
 * Transactions page passes its list. Gives saveFile's result.
 */
export function exportTransactionsCsv(
  transactions: readonly Transaction[],
  categoryNames?: ReadonlyMap<string, string> | Readonly<Record<string, string>>,
): Promise<boolean> {
  return saveFile(writeTransactionsCsv(transactions, categoryNames), transactionsCsvFileName(), "text/csv");
}
