// Memory of the assistant server under a flood of concurrent calls: 100
// read-tool calls at once on a ledger just under 15 MB. Prints the peak
// resident memory of the server process (VmHWM) and its memory at rest.
import { readFileSync, writeFileSync } from "node:fs";
import * as path from "node:path";
import { performance } from "node:perf_hooks";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { emptyBudget, type Transaction, writeLedgerCsv } from "@core";

const script = process.env.QM_SERVER_SCRIPT!;
const csv = path.join(process.env.QM_BENCH_DIR!, "Flood.csv");
const calls = Number(process.env.QM_FLOOD_CALLS ?? 100);

function ledger(): string {
  const budget = emptyBudget();
  const filler = "weekly groceries and household goods bought at the market ".repeat(4);
  budget.transactions = Array.from({ length: 50_000 }, (_, i): Transaction => {
    const category = budget.categories[i % budget.categories.length];
    return {
      id: `t-${i}`,
      date: `2026-${String((i % 12) + 1).padStart(2, "0")}-${String((i % 28) + 1).padStart(2, "0")}`,
      amount: 1 + (i % 5000) / 100,
      type: category.type,
      category: category.id,
      description: `Entry ${i}: ${filler}`.slice(0, 218),
      isRecurring: false,
    };
  });
  return writeLedgerCsv(budget);
}

/** Resident memory of a process, now and at its peak, in MiB. */
function memory(pid: number): { rss: number; peak: number } {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kib = (key: string) => Number(new RegExp(`${key}:\\s+(\\d+)`).exec(status)![1]);
  return { rss: kib("VmRSS") / 1024, peak: kib("VmHWM") / 1024 };
}

const text = ledger();
writeFileSync(csv, text);
const size = Buffer.byteLength(text) / 1_048_576;
const transport = new StdioClientTransport({ command: process.execPath, args: [script, "--ledger", csv], stderr: "ignore" });
const client = new Client({ name: "bench", version: "1" });
await client.connect(transport);
await client.listTools();
const pid = transport.pid!;
await client.callTool({ name: "list_budget_categories", arguments: {} });
const rest = memory(pid);

const tools: Array<[string, Record<string, unknown>]> = [
  ["get_budget_summary", { month: "2026-03" }],
  ["find_budget_transactions", { query: "entry 4" }],
  ["list_budget_categories", {}],
  ["list_budget_schedules", {}],
];
const began = performance.now();
const answers = await Promise.all(
  Array.from({ length: calls }, (_, i) => client.callTool({ name: tools[i % tools.length][0], arguments: tools[i % tools.length][1] })),
);
const seconds = (performance.now() - began) / 1000;
const failed = answers.filter((a) => (a as { isError?: boolean }).isError).length;
const after = memory(pid);
await client.close();
console.log(`ledger: ${size.toFixed(2)} MiB, 50,000 transactions`);
console.log(`at rest after one call: ${rest.rss.toFixed(0)} MiB resident`);
console.log(
  `server flood: ${calls} concurrent calls, ${failed} failed, ${seconds.toFixed(1)} s, peak ${after.peak.toFixed(0)} MiB resident (${(after.peak - rest.rss).toFixed(0)} MiB over rest)`,
);
