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
export { pending as readLedgerCsv, pending as writeLedgerCsv, pending as checkLedgerEntries } from "./pending";
export { pending as monthSummary, pending as postDue } from "./pending";
export { pending as parseReceipt, pending as matchPayments, pending as recordReceipt } from "./pending";
