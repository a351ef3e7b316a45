// Loading the linked CSV for one tool call.
import { fingerprint, guardedRead, LEDGER_LIMIT, oneLedgerReadAtATime } from "./files";
import { readLedgerCsv, type BudgetDocument } from "./core";

export interface LoadedLedger {
  /** The file's whole text as read, a byte-order mark included. */
  raw: string;
  /** The budget read from `raw`. */
  data: BudgetDocument;
  /** Fingerprint of `raw`: the version the edit tools require back. */
  version: string;
}

/**
 * Reads and checks the CSV. Loads run one at a time in the process (with the
 * other reads of the CSV), so however many calls arrive at once, only one
 * file's text and its budget are being built at any moment.
 */
export function loadLedger(csvPath: string): Promise<LoadedLedger> {
  return oneLedgerReadAtATime(async () => {
    const raw = await guardedRead(csvPath, LEDGER_LIMIT);
    const data = readLedgerCsv(raw);
    return { raw, data, version: fingerprint(raw) };
  });
}
