// Figures for the assistant server on a ledger of 50,000 transactions:
// start to first tool list, read tools, and a preview plus apply.
// Prints timings; never fails on a time.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import * as path from "node:path";
import { performance } from "node:perf_hooks";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { emptyBudget, type Transaction, readLedgerCsv, writeLedgerCsv } from "@core";
import { median } from "./lib/timing";

const script = process.env.QM_SERVER_SCRIPT!;
const dir = process.env.QM_BENCH_DIR!;
const csv = path.join(dir, "Bench.csv");

function ledger(): string {
  const budget = emptyBudget();
  const categories = budget.categories;
  const transactions: Transaction[] = [];
  for (let i = 0; i < 50_000; i += 1) {
    const category = categories[i % categories.length];
    transactions.push({
      id: `t-${i}`,
      date: `20${20 + (i % 7)}-${String((i % 12) + 1).padStart(2, "0")}-${String((i % 28) + 1).padStart(2, "0")}`,
      amount: 1 + (i % 5000) / 100,
      type: category.type,
      category: category.id,
      description: `Entry ${i} for the monthly budget`,
      merchant: i % 3 === 0 ? `Shop ${i % 200}` : undefined,
      tags: i % 5 === 0 ? ["bench", `tag${i % 50}`] : undefined,
      isRecurring: false,
    } as Transaction);
  }
  budget.transactions = transactions.map((t) => JSON.parse(JSON.stringify(t)));
  return writeLedgerCsv(budget);
}

async function start(args: string[]) {
  const began = performance.now();
  const transport = new StdioClientTransport({ command: process.execPath, args: [script, ...args], stderr: "ignore" });
  const client = new Client({ name: "bench", version: "1" });
  await client.connect(transport);
  await client.listTools();
  return { client, ms: performance.now() - began };
}

async function timed(client: Client, name: string, args: Record<string, unknown>) {
  const began = performance.now();
  const result = (await client.callTool({ name, arguments: args })) as { isError?: boolean; content: Array<{ text: string }> };
  const ms = performance.now() - began;
  if (result.isError) throw new Error(`${name}: ${result.content[0].text}`);
  return { ms, json: JSON.parse(result.content[0].text) };
}

const text = ledger();
writeFileSync(csv, text);
console.log(`ledger: 50,000 transactions, ${(Buffer.byteLength(text) / 1_048_576).toFixed(2)} MiB`);

// The shared reader is the floor of every ledger tool: each call reads the file afresh.
// Three warm-up runs first, as the server's own calls below are timed warm too.
const parses: number[] = [];
for (let i = 0; i < 8; i += 1) {
  const began = performance.now();
  readLedgerCsv(text);
  if (i >= 3) parses.push(performance.now() - began);
}
console.log(`readLedgerCsv of this ledger in-process: median ${median(parses).toFixed(1)} ms`);

const starts: number[] = [];
for (let i = 0; i < 7; i += 1) {
  const { client, ms } = await start(["--ledger", csv, "--write"]);
  starts.push(ms);
  await client.close();
}
console.log(`start to first tool list: median ${median(starts).toFixed(1)} ms (target under 300 ms)`);

const { client } = await start(["--ledger", csv, "--write"]);
const figures: Record<string, number[]> = { search: [], summary: [], categories: [], preview: [], apply: [], both: [] };
// The first call parses the file; the later ones read it and take its
// fingerprint, and parse only when the text changed.
const firstRead = (await timed(client, "find_budget_transactions", { query: "shop 42", limit: 100 })).ms;
for (let i = 0; i < 5; i += 1) {
  figures.search.push((await timed(client, "find_budget_transactions", { query: "shop 42", limit: 100 })).ms);
  figures.summary.push((await timed(client, "get_budget_summary", { month: "2024-06" })).ms);
  figures.categories.push((await timed(client, "list_budget_categories", {})).ms);
}
// The file rewritten by someone else (the same budget, one description changed): the next call parses it again.
const changedReads: number[] = [];
for (let i = 0; i < 5; i += 1) {
  writeFileSync(csv, text.replace("Entry 1 for", `Entry 1 (${i}) for`));
  changedReads.push((await timed(client, "list_budget_categories", {})).ms);
}
writeFileSync(csv, text);
for (let i = 0; i < 5; i += 1) {
  const version = createHash("sha256").update(readFileSync(csv)).digest("hex");
  const preview = await timed(client, "preview_budget_changes", {
    version,
    changes: [
      { action: "add_transaction", values: { type: "expense", category: "7", amount: 4.5, description: `Bench ${i}`, date: "2026-03-01" } },
      { action: "delete_transaction", id: `t-${i * 3 + 1}` },
    ],
  });
  const apply = await timed(client, "apply_budget_changes", { previewId: preview.json.previewId });
  figures.preview.push(preview.ms);
  figures.apply.push(apply.ms);
  figures.both.push(preview.ms + apply.ms);
}
await client.close();

const line = (label: string, key: string, target = "") =>
  console.log(`${label}: median ${median(figures[key]).toFixed(1)} ms${target}`);
console.log(`first read call (find_budget_transactions, parses the file): ${firstRead.toFixed(1)} ms`);
line("find_budget_transactions after the first (query, 50,000 rows)", "search", " (target under 50 ms)");
line("get_budget_summary after the first (one month)", "summary", " (target under 50 ms)");
line("list_budget_categories after the first", "categories", " (target under 50 ms)");
console.log(`list_budget_categories after the file changed (parses again): median ${median(changedReads).toFixed(1)} ms`);
line("preview_budget_changes", "preview");
line("apply_budget_changes", "apply", " (target under 1 s)");
line("preview plus apply", "both", " (target under 1 s)");
