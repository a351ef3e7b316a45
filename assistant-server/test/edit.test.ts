// Edit batches, preview, apply and undo on a fixture ledger.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import * as path from "node:path";
import { after, describe, test } from "node:test";
import { call, connectorFolder, ok, refused, SCRIPT, startServer } from "./harness";
import { closeAll } from "./harness";

after(closeAll);

import { fixtureBudget, sha256, writeFixture } from "./fixture";
import { readLedgerCsv, writeLedgerCsv } from "../src/core";

const GENERIC =
  "Unable to validate the CSV or the requested entries. Check file access, dates, categories, totals and duplicate receipts.";
const ACCESS_CHANGED = "Access changed in Quillmoor. Reconnect and restart the client.";

const lunch = { type: "expense", category: "7", amount: 9.99, description: "Soup", date: "2026-03-21" };

async function editServer(options: { clock?: number; prefix?: string } = {}) {
  const ledger = writeFixture(fixtureBudget(), "Home.csv", options.prefix ?? "");
  let clockFile: string | undefined;
  if (options.clock !== undefined) {
    clockFile = path.join(ledger.dir, "clock.txt");
    writeFileSync(clockFile, String(options.clock));
  }
  const server = await startServer(["--ledger", ledger.csv, "--write"], { clockFile });
  const setClock = (ms: number) => writeFileSync(clockFile!, String(ms));
  const preview = (changes: unknown[], version = sha256(readFileSync(ledger.csv))) =>
    call(server.client, "preview_budget_changes", { version, changes });
  return { ledger, server, client: server.client, setClock, preview };
}

/** Files beside the CSV other than the CSV itself and the test clock. */
function leftovers(dir: string): string[] {
  return readdirSync(dir).filter((name) => name !== "Home.csv" && name !== "clock.txt");
}

describe("preview, apply and undo", () => {
  test("apply writes the previewed text and undo restores the original bytes", async () => {
    const t = await editServer({ prefix: "\uFEFF" });
    const original = readFileSync(t.ledger.csv);
    const preview = await t.preview([{ action: "add_transaction", values: lunch }]);
    assert.equal(preview.isError, false, preview.text);
    const { previewId, changes, currency, expiresAt } = preview.json;
    assert.match(previewId, /^[0-9a-f-]{36}$/);
    assert.match(expiresAt, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    assert.equal(currency, "EUR");
    assert.equal(changes.length, 1);
    assert.equal(changes[0].table, "transactions");
    assert.equal(changes[0].before, null);
    assert.deepEqual(changes[0].after, { ...lunch, id: changes[0].after.id, isRecurring: false });
    // Nothing is written by a preview.
    assert.deepEqual(readFileSync(t.ledger.csv), original);

    const applied = await ok(t.client, "apply_budget_changes", { previewId });
    const written = readFileSync(t.ledger.csv, "utf8");
    assert.equal(applied.saved, true);
    assert.equal(applied.version, sha256(written));
    assert.equal(written.charCodeAt(0) === 0xfeff, false, "a written file has no byte-order mark");
    const expected = readLedgerCsv(t.ledger.text);
    expected.transactions.push(changes[0].after);
    assert.equal(written, writeLedgerCsv(expected));
    assert.deepEqual(leftovers(t.ledger.dir), []);

    const undone = await ok(t.client, "undo_budget_change", { undoId: applied.undoId });
    assert.deepEqual(undone, { undone: true, version: sha256(original) });
    assert.deepEqual(readFileSync(t.ledger.csv), original);
    assert.equal(await refused(t.client, "undo_budget_change", { undoId: applied.undoId }), "Undo is unavailable. Check the current file.");
    assert.equal(await refused(t.client, "apply_budget_changes", { previewId }), "Invalid or expired preview. Preview again.");
    await t.server.close();
    assert.equal(t.server.stderr(), "");
  });

  test("a preview expires at its exact millisecond; one millisecond before it applies", async () => {
    const start = Date.UTC(2026, 5, 1, 12, 0, 0, 0);
    const t = await editServer({ clock: start });
    const first = (await t.preview([{ action: "add_transaction", values: lunch }])).json;
    assert.equal(first.expiresAt, new Date(start + 600_000).toISOString());
    t.setClock(start + 600_000);
    assert.equal(await refused(t.client, "apply_budget_changes", { previewId: first.previewId }), "Invalid or expired preview. Preview again.");

    const second = (await t.preview([{ action: "add_transaction", values: lunch }])).json;
    t.setClock(start + 1_200_000 - 1);
    const applied = await ok(t.client, "apply_budget_changes", { previewId: second.previewId });
    assert.equal(applied.undoUntil, new Date(start + 1_200_000 - 1 + 600_000).toISOString());

    t.setClock(start + 1_800_000 - 1);
    assert.equal(await refused(t.client, "undo_budget_change", { undoId: applied.undoId }), "Undo is unavailable. Check the current file.");
    await t.server.close();
  });

  test("undo one millisecond before its expiry succeeds", async () => {
    const start = Date.UTC(2026, 5, 1, 12, 0, 0, 0);
    const t = await editServer({ clock: start });
    const preview = (await t.preview([{ action: "delete_transaction", id: "t3" }])).json;
    const applied = await ok(t.client, "apply_budget_changes", { previewId: preview.previewId });
    t.setClock(start + 600_000 - 1);
    await ok(t.client, "undo_budget_change", { undoId: applied.undoId });
    assert.equal(readFileSync(t.ledger.csv, "utf8"), t.ledger.text);
    await t.server.close();
  });

  test("a preview keeps the undo; the undo then uses up that preview", async () => {
    const t = await editServer();
    const first = (await t.preview([{ action: "delete_transaction", id: "t1" }])).json;
    const applied = await ok(t.client, "apply_budget_changes", { previewId: first.previewId });
    const second = (await t.preview([{ action: "delete_transaction", id: "t2" }])).json;
    await ok(t.client, "undo_budget_change", { undoId: applied.undoId });
    assert.equal(readFileSync(t.ledger.csv, "utf8"), t.ledger.text);
    assert.equal(await refused(t.client, "apply_budget_changes", { previewId: second.previewId }), "Invalid or expired preview. Preview again.");
    await t.server.close();
  });

  test("a second preview replaces the first", async () => {
    const t = await editServer();
    const first = (await t.preview([{ action: "delete_transaction", id: "t1" }])).json;
    const second = (await t.preview([{ action: "delete_transaction", id: "t2" }])).json;
    assert.equal(await refused(t.client, "apply_budget_changes", { previewId: first.previewId }), "Invalid or expired preview. Preview again.");
    await ok(t.client, "apply_budget_changes", { previewId: second.previewId });
    await t.server.close();
  });

  test("apply after the file changed is refused, changes nothing and uses up the preview", async () => {
    const t = await editServer();
    const preview = (await t.preview([{ action: "delete_transaction", id: "t1" }])).json;
    // The window's synchronisation rewrites the file meanwhile.
    const edited = readLedgerCsv(t.ledger.text);
    edited.transactions = edited.transactions.filter((entry) => entry.id !== "t4");
    const theirs = writeLedgerCsv(edited);
    writeFileSync(t.ledger.csv, theirs);
    assert.equal(await refused(t.client, "apply_budget_changes", { previewId: preview.previewId }), "The CSV changed. Preview again.");
    assert.equal(readFileSync(t.ledger.csv, "utf8"), theirs);
    assert.equal(await refused(t.client, "apply_budget_changes", { previewId: preview.previewId }), "Invalid or expired preview. Preview again.");
    assert.deepEqual(leftovers(t.ledger.dir), []);
    await t.server.close();
  });

  test("undo after the file changed again is refused and the undo is gone", async () => {
    const t = await editServer();
    const preview = (await t.preview([{ action: "delete_transaction", id: "t1" }])).json;
    const applied = await ok(t.client, "apply_budget_changes", { previewId: preview.previewId });
    const theirs = readFileSync(t.ledger.csv, "utf8").replace("Big shop", "Big shop!");
    writeFileSync(t.ledger.csv, theirs);
    assert.equal(await refused(t.client, "undo_budget_change", { undoId: applied.undoId }), "The CSV changed. Review it and preview again.");
    assert.equal(readFileSync(t.ledger.csv, "utf8"), theirs);
    assert.equal(await refused(t.client, "undo_budget_change", { undoId: applied.undoId }), "Undo is unavailable. Check the current file.");
    assert.deepEqual(leftovers(t.ledger.dir), []);
    await t.server.close();
  });

  test("a lock file left by another writer makes apply busy and stays", async () => {
    const t = await editServer();
    const lock = path.join(t.ledger.dir, ".Home.csv.quillmoor.lock");
    writeFileSync(lock, "");
    const preview = (await t.preview([{ action: "delete_transaction", id: "t1" }])).json;
    assert.equal(
      await refused(t.client, "apply_budget_changes", { previewId: preview.previewId }),
      "The file is busy or read-only. Check the folder and try again.",
    );
    assert.ok(existsSync(lock));
    assert.equal(readFileSync(t.ledger.csv, "utf8"), t.ledger.text);
    assert.deepEqual(leftovers(t.ledger.dir), [".Home.csv.quillmoor.lock"]);
    await t.server.close();
  });

  test("two applies of one preview at the same time: exactly one succeeds", async () => {
    const t = await editServer();
    const preview = (await t.preview([{ action: "delete_transaction", id: "t1" }])).json;
    const answers = await Promise.all([
      call(t.client, "apply_budget_changes", { previewId: preview.previewId }),
      call(t.client, "apply_budget_changes", { previewId: preview.previewId }),
    ]);
    assert.deepEqual(answers.map((a) => a.isError).sort(), [false, true]);
    assert.equal(answers.find((a) => a.isError)!.text, "Invalid or expired preview. Preview again.");
    await t.server.close();
  });

  test("a result over the size limit is refused and leaves the earlier preview in place", async () => {
    const limit = 15_728_640;
    const budget = fixtureBudget();
    const base = budget.transactions[0];
    const row = (i: number, description: string) => ({ ...base, id: `big-${String(i).padStart(6, "0")}`, tags: undefined, description });
    const sizeOf = () => Buffer.byteLength(writeLedgerCsv(budget));
    const others = budget.transactions;
    const full = "d".repeat(1000);
    const rowBytes = (() => {
      budget.transactions = [...others, row(0, full)];
      const one = sizeOf();
      budget.transactions = others;
      return one - sizeOf();
    })();
    // Full rows up to the limit, then two shorter rows that bring the file to 5 bytes under it.
    const count = Math.floor((limit - sizeOf()) / rowBytes) - 1;
    const rows = Array.from({ length: count }, (_, i) => row(i, full));
    budget.transactions = [...others, ...rows, row(count, ""), row(count + 1, "")];
    const fill = limit - 5 - sizeOf();
    budget.transactions = [...others, ...rows, row(count, "e".repeat(Math.min(fill, 1000))), row(count + 1, "f".repeat(Math.max(fill - 1000, 0)))];
    assert.equal(sizeOf(), limit - 5);

    const ledger = writeFixture(budget);
    const server = await startServer(["--ledger", ledger.csv, "--write"]);
    const version = sha256(ledger.text);
    const first = await ok(server.client, "preview_budget_changes", { version, changes: [{ action: "delete_transaction", id: "t2" }] });
    const tooLarge = await call(server.client, "preview_budget_changes", {
      version,
      changes: [{ action: "add_transaction", values: { ...lunch, description: "Soup" } }],
    });
    assert.deepEqual([tooLarge.isError, tooLarge.text], [true, "The result exceeds the CSV size limit."]);
    await ok(server.client, "apply_budget_changes", { previewId: first.previewId });
    assert.equal(readLedgerCsv(readFileSync(ledger.csv, "utf8")).transactions.length, budget.transactions.length - 1);
    await server.close();
  });

  test("a preview from an older version is refused", async () => {
    const t = await editServer();
    const answer = await t.preview([{ action: "delete_transaction", id: "t1" }], "0".repeat(64));
    assert.equal(answer.text, "The CSV changed. Read it again before making a preview.");
    await t.server.close();
  });

  test("open expiry timers never keep the process alive", async () => {
    const ledger = writeFixture();
    const lines = [
      { jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: "2025-11-25", capabilities: {}, clientInfo: { name: "t", version: "1" } } },
      { jsonrpc: "2.0", method: "notifications/initialized" },
      { jsonrpc: "2.0", id: 2, method: "tools/call", params: { name: "preview_budget_changes", arguments: { version: sha256(ledger.text), changes: [{ action: "delete_transaction", id: "t1" }] } } },
    ];
    const child = spawn(process.execPath, [SCRIPT, "--ledger", ledger.csv, "--write"], { stdio: ["pipe", "pipe", "pipe"] });
    let stdout = "";
    child.stdout.on("data", (chunk: Buffer) => {
      stdout += chunk.toString("utf8");
      // Close standard input once the preview has been answered.
      if (stdout.includes('"id":2')) child.stdin.end();
    });
    child.stdin.write(lines.map((line) => JSON.stringify(line)).join("\n") + "\n");
    const status = await new Promise<number | null>((resolve, reject) => {
      const guard = setTimeout(() => {
        child.kill("SIGKILL");
        reject(new Error("the server kept running after its input closed"));
      }, 10_000);
      child.on("close", (code) => {
        clearTimeout(guard);
        resolve(code);
      });
    });
    assert.equal(status, 0);
    assert.match(stdout, /previewId/);
    for (const line of stdout.trim().split("\n")) JSON.parse(line);
  });
});

describe("edit batches", () => {
  const refusals: Array<[string, unknown[], string]> = [
    ["an unknown transaction id", [{ action: "update_transaction", id: "nope", values: { amount: 1 } }], "Unknown ID. List the current entries before editing."],
    ["deleting an unknown category", [{ action: "delete_category", id: "nope" }], "Unknown ID. List the current entries before editing."],
    ["deleting an unknown schedule", [{ action: "delete_schedule", id: "nope" }], "Unknown ID. List the current entries before editing."],
    ["a category name matching none", [{ action: "add_transaction", values: { ...lunch, category: "Pets" } }], "Use a single matching category ID or create the category first."],
    ["a category of another type", [{ action: "add_transaction", values: { ...lunch, category: "Salary" } }], "Use a single matching category ID or create the category first."],
    ["deleting a category in use", [{ action: "delete_category", id: "c-groc" }], "Move the entries and schedules before deleting their category."],
    ["a limit on an income category", [{ action: "create_category", values: { type: "income", name: "Bonus", budgetLimit: 10 } }], "Monthly spending limits apply to expense categories."],
    ["rollover on an income category", [{ action: "update_category", id: "1", values: { rollover: true } }], "Monthly spending limits apply to expense categories."],
    ["a second category of one name", [{ action: "create_category", values: { type: "expense", name: "groceries" } }], "That category already exists."],
    ["a row key already imported", [
      { action: "add_transaction", values: lunch, rowKey: " bank-row-7 " },
      { action: "add_transaction", values: lunch, rowKey: "bank-row-7" },
    ], "That source row is already present."],
    ["a receipt that may belong to a payment", [{ action: "record_receipt", values: { merchant: "Fresh Market", date: "2026-03-02", total: "45.10", lines: [{ description: "Bananas", amount: "45.10", category: "Groceries" }] } }], "Possible payment already exists. Check matching transactions and supply paymentId to split it."],
    ["a change that changes nothing", [{ action: "update_transaction", id: "t2", values: { amount: 3000 } }], "No changes to save."],
    ["more than 150 changed records", [{ action: "create_schedule", values: { type: "expense", category: "8", amount: 1, description: "Daily", frequency: "daily", startDate: "2025-01-01" } }], "More than 150 records would change. Narrow the request or check schedule start dates."],
    ["a month day of 0", [{ action: "create_schedule", values: { type: "expense", category: "8", amount: 1, description: "x", frequency: "custom", startDate: "2099-01-01", customFrequency: { type: "monthly", monthDays: [0] } } }], GENERIC],
    ["three decimals", [{ action: "add_transaction", values: { ...lunch, amount: 1.005 } }], GENERIC],
    ["an impossible date", [{ action: "add_transaction", values: { ...lunch, date: "2026-02-30" } }], GENERIC],
    ["a refund on income", [{ action: "add_transaction", values: { ...lunch, type: "income", category: "1", refund: true } }], GENERIC],
    ["a lone surrogate, which the UTF-8 file cannot hold", [{ action: "add_transaction", values: { ...lunch, description: "Soup \ud83c" } }], GENERIC],
    ["a receipt that does not balance", [{ action: "record_receipt", values: { merchant: "Corner Shop", date: "2026-03-05", total: "10.00", lines: [{ description: "Tea", amount: "4.00", category: "Groceries" }] } }], GENERIC],
  ];
  for (const [name, changes, message] of refusals) {
    test(`refuses ${name} as a whole`, async () => {
      const t = await editServer();
      const answer = await t.preview(changes);
      assert.deepEqual([answer.isError, answer.text], [true, message]);
      assert.equal(readFileSync(t.ledger.csv, "utf8"), t.ledger.text);
      await t.server.close();
    });
  }

  const malformed: Array<[string, unknown]> = [
    ["an unlisted key in values", [{ action: "add_transaction", values: { ...lunch, sourceId: "x" } }]],
    ["an unknown action", [{ action: "rename_category", id: "1" }]],
    ["an empty batch", []],
    ["a money text with three decimals", [{ action: "record_receipt", values: { merchant: "M", date: "2026-03-05", total: "1.005", lines: [{ description: "a", amount: "1", category: "x" }] } }]],
  ];
  for (const [name, changes] of malformed) {
    test(`the library refuses ${name}`, async () => {
      const t = await editServer();
      const answer = await t.preview(changes as unknown[]);
      assert.equal(answer.isError, true);
      assert.match(answer.text, /Invalid arguments for tool preview_budget_changes/);
      await t.server.close();
    });
  }

  test("a new category is found by name in other letter case within one batch", async () => {
    const t = await editServer();
    const answer = await t.preview([
      { action: "create_category", values: { type: "expense", name: "Pet Care", color: "#aabbcc" } },
      { action: "add_transaction", values: { ...lunch, category: "pet care" } },
      { action: "add_transaction", values: { ...lunch, type: "income", category: "gifts" } },
    ]);
    const [category, expense, income] = answer.json.changes;
    assert.equal(category.after.name, "Pet Care");
    assert.equal(expense.after.category, category.after.id);
    assert.equal(income.after.category, "c-gift-i");
    await t.server.close();
  });

  test("an amount update keeps the other fields and moves the record to the end", async () => {
    const t = await editServer();
    const preview = (await t.preview([{ action: "update_transaction", id: "t1", values: { amount: 50 } }])).json;
    assert.deepEqual(preview.changes[0].after, { ...preview.changes[0].before, amount: 50 });
    await ok(t.client, "apply_budget_changes", { previewId: preview.previewId });
    const page = await ok(t.client, "find_budget_transactions", { month: "2026-03", from: "2026-03-02", to: "2026-03-02" });
    assert.deepEqual(page.rows[0].tags, ["Food", "Weekly"]);
    const doc = readLedgerCsv(readFileSync(t.ledger.csv, "utf8"));
    assert.equal(doc.transactions.at(-1)!.id, "t1");
    await t.server.close();
  });

  test("null removes a limit or an end date; leaving custom drops the custom rule", async () => {
    const t = await editServer();
    const preview = await t.preview([
      { action: "update_category", id: "c-groc", values: { budgetLimit: null } },
      { action: "update_schedule", id: "s1", values: { endDate: null, frequency: "custom", customFrequency: { type: "interval", intervalDays: 3660 } } },
      { action: "update_schedule", id: "s1", values: { frequency: "monthly" } },
    ]);
    const [category, schedule] = preview.json.changes.filter((c: any) => c.table !== "transactions");
    assert.equal("budgetLimit" in category.after, false);
    assert.equal("customFrequency" in schedule.after, false);
    assert.equal("endDate" in schedule.after, false);
    await t.server.close();
  });

  test("a schedule starting in the past posts its due entries in the same batch", async () => {
    const t = await editServer();
    const start = new Date(Date.now() - 40 * 86_400_000).toISOString().slice(0, 10);
    const preview = await t.preview([
      { action: "create_schedule", values: { type: "expense", category: "Utilities", amount: 7, description: "Weekly", frequency: "weekly", startDate: start } },
    ]);
    const schedule = preview.json.changes.find((c: any) => c.table === "recurringTransactions" && c.before === null);
    const posted = preview.json.changes.filter((c: any) => c.table === "transactions" && c.after.recurringId === schedule.after.id);
    assert.ok(posted.length >= 5 && posted.length <= 6, `posted ${posted.length}`);
    assert.ok(posted.every((c: any) => c.before === null && c.after.isRecurring === true));
    assert.equal(schedule.after.lastGenerated, posted.at(-1).after.scheduledDate);
    await t.server.close();
  });

  test("deleting a transaction and adding a copy shows two differences", async () => {
    const t = await editServer();
    const preview = await t.preview([
      { action: "delete_transaction", id: "t3" },
      { action: "add_transaction", values: { type: "expense", category: "7", amount: 12.5, description: "Lunch", date: "2026-03-15", person: "Sam" } },
    ]);
    const [removed, added] = preview.json.changes;
    assert.deepEqual([removed.before.id, removed.after], ["t3", null]);
    assert.equal(added.before, null);
    assert.notEqual(added.after.id, "t3");
    await t.server.close();
  });

  test("a row key gives the household import's id and source id", async () => {
    const t = await editServer();
    const preview = await t.preview([{ action: "add_transaction", values: lunch, rowKey: "  bank-row-7 " }]);
    const id = `import-${sha256("bank-row-7")}`;
    assert.equal(preview.json.changes[0].after.id, id);
    assert.equal(preview.json.changes[0].after.sourceId, id);
    await t.server.close();
  });

  test("a receipt splits the payment it names into items", async () => {
    const t = await editServer();
    const preview = await t.preview([
      {
        action: "record_receipt",
        paymentId: "t1",
        values: {
          merchant: "Fresh Market",
          date: "2026-03-02",
          total: "45.10",
          lines: [
            { description: "Bananas", amount: "20.10", category: "Groceries" },
            { description: "Candles", amount: "25.00", category: "Home Goods" },
          ],
        },
      },
    ]);
    assert.equal(preview.isError, false, preview.text);
    const tables = preview.json.changes.map((c: any) => c.table);
    assert.ok(tables.includes("categories"), "the new category is created");
    const items = preview.json.changes.filter((c: any) => c.table === "transactions" && c.after);
    assert.deepEqual(items.map((c: any) => c.after.amount).sort(), [20.1, 25]);
    await t.server.close();
  });
});

describe("managed edit access", () => {
  test("a revoked grant stops apply before anything is written", async () => {
    const { appData, folder, script } = connectorFolder();
    const ledger = writeFixture();
    writeFileSync(path.join(folder, "access.json"), JSON.stringify({ mode: "edit", file: ledger.csv, generation: "g" }));
    writeFileSync(path.join(appData, "linked-ledger.json"), JSON.stringify(ledger.csv));
    const server = await startServer(["--managed"], { script });
    const preview = await ok(server.client, "preview_budget_changes", {
      version: sha256(ledger.text),
      changes: [{ action: "delete_transaction", id: "t1" }],
    });
    rmSync(path.join(folder, "access.json"));
    assert.equal(await refused(server.client, "apply_budget_changes", { previewId: preview.previewId }), ACCESS_CHANGED);
    assert.equal(readFileSync(ledger.csv, "utf8"), ledger.text);
    assert.deepEqual(readdirSync(ledger.dir), ["Home.csv"]);
    await server.close();
  });
});
