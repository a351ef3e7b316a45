// The shared model code the server is built with, gathered in one place.
// Names come from the exact core files so that no import cycle forms.
export {
  categorySchema,
  newId,
  recurringTransactionSchema,
  transactionSchema,
  type BudgetDocument,
  type Category,
  type EntryType,
  type RecurringTransaction,
  type Transaction,
} from "../../core/src/records";
export { isValidDate, todayIso } from "../../core/src/dates";
export {
  buildSummarySnapshot,
  checkSummarySnapshot,
  type SummarySnapshot,
} from "../../core/src/summary";
export type { ReceiptDraft } from "../../core/src/receipts/draft";
export { checkLedgerEntries, readLedgerCsv, writeLedgerCsv } from "../../core/src/ledgerCsv";
export { monthSummary } from "../../core/src/totals";
export { postDue } from "../../core/src/recurrence";
export { parseReceipt } from "../../core/src/receipts/reader";
export { matchPayments } from "../../core/src/receipts/payments";
export { recordReceipt } from "../../core/src/receipts/posting";
