// The import kinds of the Import & export page and the reading of a chosen
// file into what its preview shows. Pure: nothing here touches a store.

import {
  mergeImported,
  plural,
  readBackup,
  readHouseholdCsv,
  readLedgerCsv,
  readSchedulesCsv,
  readTransactionsCsv,
  type BudgetDocument,
} from "@core";

export type ImportKind = "json" | "ledger" | "household" | "transactions" | "rules";

export interface ImportKindInfo {
  value: ImportKind;
  label: string;
  hint: string;
}

/** The kinds in the order of the "File type" list; the first is the default. */
export const importKinds: readonly ImportKindInfo[] = [
  { value: "json", label: "Full JSON backup · replace", hint: "" },
  {
    value: "ledger",
    label: "Full budget CSV · replace",
    hint: "Use a full Quillmoor CSV. Restoring it creates a local copy and disconnects any linked file.",
  },
  {
    value: "household",
    label: "Household transactions · append",
    hint:
      "Export one transaction tab. Spending is positive and refunds reduce spending. Row keys prevent repeat imports. " +
      "Review and excluded rows stay out. For a raw bank CSV, only posted positive purchases with transaction IDs are " +
      "imported. Skip transfers and check the preview before saving.",
  },
  {
    value: "transactions",
    label: "Transactions CSV · append",
    hint:
      "Required columns are date (YYYY-MM-DD), type (income, expense or savings) and amount. Optional columns include " +
      "id, category, description and tags. Matching IDs are skipped. Rows without IDs get new ones each time.",
  },
  {
    value: "rules",
    label: "Schedules CSV · append",
    hint: "Use the exported schedules format. Check the first date and lastGenerated to avoid posting old payments again.",
  },
];

export const changedBeforeReadMessage = "Your budget changed. Choose the file again.";
export const noEntriesMessage = "No valid entries found. Check the column headings and row errors.";
export const changedBeforeConfirmMessage = "Your budget changed. Preview the file again.";
export const checkBudgetMessage = "Check your budget before continuing.";

export const restoreConfirmText =
  "This replaces all transactions, categories and schedules on this device. This disconnects any linked file. " +
  "Save a backup of the current budget first.";

/** A restore replaces the whole budget; the other kinds append. */
export function isRestoreKind(kind: ImportKind): boolean {
  return kind === "json" || kind === "ledger";
}

export function actionName(kind: ImportKind): string {
  return isRestoreKind(kind) ? "Restore backup" : "Import rows";
}

/** What a file gives before posting what is due. */
export interface ImportResult {
  data: BudgetDocument;
  added: number;
  duplicates: number;
  /** "Row " + number + " — " + message, one per row that could not be read. */
  errors: string[];
  omitted: number;
}

function replacing(data: BudgetDocument): ImportResult {
  return { data, added: data.transactions.length, duplicates: 0, errors: [], omitted: 0 };
}

/** Reads a chosen file's text as the given kind, against the budget it started from. */
export async function readImport(kind: ImportKind, text: string, source: BudgetDocument): Promise<ImportResult> {
  switch (kind) {
    case "json":
      return replacing(readBackup(text));
    case "ledger":
      return replacing(readLedgerCsv(text));
    case "household":
      return readHouseholdCsv(text, source);
    case "transactions": {
      const read = readTransactionsCsv(text);
      const errors = read.errors.map((e) => `Row ${e.row} \u2014 ${e.message}`);
      return { ...mergeImported(source, read.transactions, false), errors, omitted: 0 };
    }
    case "rules":
      return { ...mergeImported(source, readSchedulesCsv(text), true), errors: [], omitted: 0 };
  }
}

/** The confirmation text of an append. */
export function appendConfirmText(added: number, duplicates: number, invalid: number, omitted: number): string {
  const base = `Add ${added} valid rows. ${duplicates} existing IDs and ${invalid} invalid rows will be skipped. `;
  return omitted > 0 ? `${base}${omitted} unposted rows left out.` : base;
}

/** The head line of the row-error block. */
export function rowErrorsHead(count: number): string {
  return `${count} invalid ${plural(count, "row", "rows")} will be skipped. `;
}

/** How many row errors the page lists. */
export const listedRowErrors = 8;

/** The example table that "Save example CSV" hands out. */
export function exampleCsv(today: string): string {
  return `date,type,amount,category,description,tags\n${today},expense,12.75,Food & Dining,Lunch,work`;
}

export const exampleCsvFileName = "template.csv";
