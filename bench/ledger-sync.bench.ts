// Reliability of the linked CSV under an outside editor: the desktop window
// (automation build under Xvfb, throw-away home) links a new CSV and keeps
// adding transactions, while this process rewrites the file 500 times at
// random intervals, each time as a careful editor does: it takes the CSV's
// lock file, reads and parses the file, adds one transaction, writes a
// temporary file and renames it over the CSV, then removes the lock. A
// sampler reads the file every few milliseconds and parses every state seen.
//
// Figures: R rewrites done, E page edits made, F page edits in the final
// file, C conflicts the window showed, L page edits neither in the file nor
// shown in a conflict, T file states that did not parse, S lock files left.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { closeSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, renameSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { readLedgerCsv, writeLedgerCsv } from "@core";
import { writeFilledTemplate } from "../scripts/template.mjs";
import { homeEnv } from "../native/tests/window/window_program.mjs";

const program = process.env.LEDGER_SYNC_PROGRAM ?? "";
const pageScript = process.env.LEDGER_SYNC_PAGE ?? "";
const rewrites = 500;

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const between = (low: number, high: number) => low + Math.random() * (high - low);

const home = mkdtempSync(join(tmpdir(), "qm-ledger-sync-"));
const folder = join(home, "shared");
const csv = join(folder, "ledger.csv");
const lock = join(folder, ".ledger.csv.quillmoor.lock");
for (const dir of [folder, join(home, "data"), join(home, "config"), join(home, "cache")]) mkdirSync(dir, { recursive: true });
const script = join(home, "page.js");
writeFilledTemplate(pageScript, { __CSV__: csv }, script);

// Every distinct state of the file, parsed once.
const seen = new Set<string>();
let unreadable = 0;
function sample(): void {
  let text: string;
  try {
    text = readFileSync(csv, "utf8");
  } catch {
    return;
  }
  const key = createHash("sha256").update(text).digest("hex");
  if (seen.has(key)) return;
  seen.add(key);
  try {
    readLedgerCsv(text);
  } catch {
    unreadable++;
  }
}

let lockWaits = 0;
async function rewrite(id: string): Promise<void> {
  for (;;) {
    try {
      closeSync(openSync(lock, "wx"));
      break;
    } catch {
      lockWaits++;
      await sleep(2);
    }
  }
  try {
    const text = readFileSync(csv, "utf8");
    sample();
    const document = readLedgerCsv(text);
    const category = document.categories.find((c) => c.type === "expense")!.id;
    const next = writeLedgerCsv({
      ...document,
      transactions: [
        ...document.transactions,
        { id, amount: 2.25, type: "expense", category, description: id, date: "2025-01-15", isRecurring: false },
      ],
    });
    const temporary = join(folder, `.ledger.csv.outside-${process.pid}`);
    writeFileSync(temporary, next);
    renameSync(temporary, csv);
  } finally {
    unlinkSync(lock);
  }
}

interface PageResult {
  edits: string[];
  shown: string[];
  conflicts: number;
  problems: Record<string, number>;
  steady: boolean;
}

const child = spawn("xvfb-run", ["-a", program], {
  detached: true,
  stdio: ["ignore", "pipe", "pipe"],
  env: homeEnv(home, { QM_AUTOMATION_SCRIPT: script }),
});

let linkedAt: (() => void) | undefined;
const linked = new Promise<void>((r) => (linkedAt = r));
let resultAt: ((r: PageResult | string) => void) | undefined;
const result = new Promise<PageResult | string>((r) => (resultAt = r));
let rest = "";
child.stdout.on("data", (chunk: Buffer) => {
  rest += chunk.toString();
  let nl: number;
  while ((nl = rest.indexOf("\n")) >= 0) {
    const line = rest.slice(0, nl);
    rest = rest.slice(nl + 1);
    if (!line.startsWith("QMTEST ")) continue;
    const message = JSON.parse(line.slice(7)) as { linked?: boolean; result?: PageResult; error?: string };
    if (message.linked) linkedAt?.();
    if (message.result) resultAt?.(message.result);
    if (message.error) {
      linkedAt?.();
      resultAt?.(message.error);
    }
  }
});
child.stderr.resume();

const limit = setTimeout(() => resultAt?.("the window did not report within 10 minutes"), 600_000);
let done = 0;
let outcome: PageResult | string;
const started = Date.now();
try {
  await linked;
  const sampler = setInterval(sample, 5);
  const writer = (async () => {
    for (let i = 1; i <= rewrites; i++) {
      // Bursts of quick rewrites with pauses between them, as an editor
      // saving repeatedly and then resting.
      await sleep(Math.random() < 0.75 ? between(10, 120) : between(700, 2200));
      await rewrite(i === rewrites ? "ext-final" : `ext-${i}`);
      done++;
    }
  })();
  const finished = await Promise.race([writer.then(() => result), result]);
  outcome = finished;
  clearInterval(sampler);
  sample();
} finally {
  clearTimeout(limit);
  try {
    process.kill(-child.pid!, "SIGTERM");
  } catch {
    // Already gone.
  }
}

const seconds = ((Date.now() - started) / 1000).toFixed(1);
if (typeof outcome === "string") {
  console.log(`ledger sync: the window failed: ${outcome}`);
  rmSync(home, { recursive: true, force: true });
  process.exit(1);
}
const finalText = readFileSync(csv, "utf8");
const inFile = new Set(readLedgerCsv(finalText).transactions.map((t) => t.description));
const shown = new Set(outcome.shown);
const pageInFile = outcome.edits.filter((e) => inFile.has(e)).length;
const lost = outcome.edits.filter((e) => !inFile.has(e) && !shown.has(e)).length;
const outsideLost = Array.from({ length: rewrites }, (_, i) => (i + 1 === rewrites ? "ext-final" : `ext-${i + 1}`)).filter(
  (id) => !inFile.has(id),
).length;
const leftover = readdirSync(folder);
const locks = leftover.filter((name) => name.endsWith(".quillmoor.lock")).length;
const temporaries = leftover.filter((name) => name !== "ledger.csv" && !name.endsWith(".quillmoor.lock")).length;

console.log(`run: ${seconds} s; file states seen: ${seen.size}; writer waited on the lock ${lockWaits} times`);
console.log(`window ended in step: ${outcome.steady}; page edits shown in a conflict: ${shown.size}`);
console.log(`outside rows missing from the final file: ${outsideLost}; other files left beside the CSV: ${temporaries}`);
for (const [message, count] of Object.entries(outcome.problems)) console.log(`problem seen ${count}x: ${message}`);
console.log(
  `ledger sync: ${done} rewrites, ${outcome.edits.length} page edits, ${pageInFile} in file, ${outcome.conflicts} conflicts shown, ${lost} lost, ${unreadable} unreadable files, ${locks} stale locks`,
);
rmSync(home, { recursive: true, force: true });
