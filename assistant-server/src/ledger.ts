// Loading the linked CSV for one tool call.
import { guardedRead, LEDGER_LIMIT, oneLedgerReadAtATime } from "./files";
import type { BudgetDocument } from "./core";
import { parsedLedger } from "./parsedLedger";

export interface LoadedLedger {
  /** The file's whole text as read, a byte-order mark included. */
  raw: string;
  /** The budget read from `raw`; read-only, shared by the calls that read the same text. */
  data: BudgetDocument;
  /** Fingerprint of `raw`: the version the edit tools require back. */
  version: string;
}

/**
 * Reads and checks the CSV. Loads run one at a time in the process (with the
 * other reads of the CSV), so however many calls arrive at once, only one
 * file's text and its budget are being built at any moment; the budget of the
 * last text read is kept beside them (`parsedLedger`).
 */
export function loadLedger(csvPath: string): Promise<LoadedLedger> {
  return oneLedgerReadAtATime(async () => {
    const raw = await guardedRead(csvPath, LEDGER_LIMIT);
    const { data, version } = parsedLedger(raw);
    return { raw, data, version };
  });
}
