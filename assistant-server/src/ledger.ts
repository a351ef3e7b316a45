// Loading the linked CSV for one tool call.
import { guardedRead, LEDGER_LIMIT } from "./files";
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

export async function loadLedger(csvPath: string): Promise<LoadedLedger> {
  const raw = await guardedRead(csvPath, LEDGER_LIMIT);
  const { data, version } = parsedLedger(raw);
  return { raw, data, version };
}
