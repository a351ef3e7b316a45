// The budget's record limits: the most records one budget holds and the
// longest texts and lists each record field takes. The record rules and their
// quick checks, whole-budget repair, receipt posting, the summary snapshot and
// the assistant server's tool inputs all read them from here.

/** One shared limit for the store, the imports, the ledger reader and posting. */
export const maxTransactions = 50_000;
export const maxRecurringTransactions = 500;
export const maxCategories = 1_000;

// Text lengths.

/** A transaction's id: the longest id of any record. */
export const maxTransactionIdLength = 280;
/** A category's id, and the category that a transaction or schedule names. */
export const maxCategoryIdLength = 256;
/** A schedule's id, and the schedule that a posted transaction names. */
export const maxScheduleIdLength = 256;
/** The source row and the receipt that a transaction came from. */
export const maxSourceIdLength = 256;
export const maxReceiptIdLength = 256;
export const maxDescriptionLength = 1_000;
export const maxMerchantLength = 160;
export const maxPersonLength = 80;
/** At most `maxTags` tags of at most `maxTagLength` characters each. */
export const maxTags = 64;
export const maxTagLength = 128;
export const maxCategoryNameLength = 100;
export const maxIconLength = 100;

// A custom schedule: its weekdays, its days of the month (1 to 31, and -1 for
// the last day) and its interval in days.
export const maxWeekdays = 7;
export const maxMonthDays = 32;
export const maxIntervalDays = 3_660;
