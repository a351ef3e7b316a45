// Loading the linked CSV for one tool call.
import { fingerprint, guardedRead, LEDGER_LIMIT } from "./files";
import { readLedgerCsv, type BudgetDocument } from "./core";

export interface LoadedLedger {
  /** The file's whole text as read, a byte-order mark included. */
  raw: string;
  /** The budget read from `raw`. */
  data: BudgetDocument;
  /** Fingerprint of `raw`: the version the edit tools require back. */
  version: string;
}

export async function loadLedger(csvPath: string): Promise<LoadedLedger> {
  const raw = await guardedRead(csvPath, LEDGER_LIMIT);
  const data = readLedgerCsv(raw);
  return { raw, data, version: fingerprint(raw) };
}
