// The assistant server's ledger writer for the crash bench: its own
// writeLedgerAtomically of the text in a file onto a CSV, with the server's
// signal handling (endOnSignals), as apply_budget_changes runs it. The text's
// check is the framing only, so the kills land in the file work.
//   node ledger-crash-server.mjs CSV TEXT-FILE EXPECTED-FINGERPRINT
import { readFileSync } from "node:fs";
import { endOnSignals, writeLedgerAtomically } from "../assistant-server/src/files";

const [csv, textFile, expected] = process.argv.slice(2);
endOnSignals();
const text = readFileSync(textFile, "utf8");
const framed = (t: string) => {
  if (!t.startsWith("record,id,date,type,amount,") || !t.includes("\r\nend,quillmoor.v1,")) throw new Error("not a ledger");
};
writeLedgerAtomically(csv, expected, text, async () => undefined, framed).then(
  () => process.exit(0),
  (error: Error) => {
    process.stderr.write(`${error.message}\n`);
    process.exit(1);
  },
);
