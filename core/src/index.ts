// The shared model: every name the page and the assistant server use.
// Each module re-exports its own names; keep one line per module.

// Money, dates, count words, records and their limits, repair, recurrence, totals, example budget
// (model)
export * from "./money";
export * from "./dates";
export * from "./plural";
export * from "./records";
export * from "./limits";
export * from "./repair";
export * from "./storedText";
export * from "./recurrence";
export * from "./totals";
export * from "./categoryRules";
export * from "./example";
export * from "./hash";

// Full-ledger CSV and fingerprints
// (ledger)
export * from "./ledgerCsv";

// Transactions and schedules CSV
// (tables)
export * from "./transactionsCsv";

// Receipts
// (receipts)
export * from "./receipts/index";

// Summary snapshot
// (summary)
export * from "./summary";

// Backup, schedules CSV, household and bank import, the import merge
// (imports)
export * from "./backup";
export * from "./schedulesCsv";
export * from "./householdCsv";
export * from "./merge";
