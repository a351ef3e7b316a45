// The budget of the CSV text last read, kept by that text's fingerprint. Every
// call still reads the whole file and takes its fingerprint; only when the
// fingerprint equals the last one is the budget read from the same text
// reused instead of parsed and checked again. A changed file (another window,
// another program, an edit of this server) has another fingerprint and is
// parsed afresh; a file that fails to parse is never kept.
import { fingerprint } from "./files";
import { readLedgerCsv, type BudgetDocument } from "./core";

let last: { version: string; data: BudgetDocument } | undefined;

/** The budget read from `raw` and the fingerprint of `raw`. */
export function parsedLedger(raw: string): { data: BudgetDocument; version: string } {
  const version = fingerprint(raw);
  if (last?.version !== version) {
    // The tools share the kept budget across calls, so it is made read-only:
    // a tool derives new documents and never changes this one.
    last = { version, data: deepFreeze(readLedgerCsv(raw)) };
  }
  return last;
}

function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const member of Object.values(value)) deepFreeze(member);
  }
  return value;
}
