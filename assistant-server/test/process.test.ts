// The server process beside others: ending on a signal in the middle of a
// write, many calls at once, and the longest CSV name it accepts.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import * as path from "node:path";
import { after, describe, test } from "node:test";
import { alive, call, closeAll, ok, startServer, tempDir, until } from "./harness";
import { fixtureBudget, sha256, writeFixture } from "./fixture";

after(closeAll);

const lunch = { type: "expense", category: "7", amount: 9.99, description: "Soup", date: "2026-03-21" };

async function previewLunch(client: Parameters<typeof ok>[0], csv: string): Promise<string> {
  const preview = await ok(client, "preview_budget_changes", {
    version: sha256(readFileSync(csv)),
    changes: [{ action: "add_transaction", values: lunch }],
  });
  return preview.previewId;
}

describe("ending on a signal during an apply", () => {
  // "temp": the write has its lock and temporary file and has not renamed
  // yet, so it is abandoned; "rename": the rename is under way and ends.
  const cases: Array<[NodeJS.Signals, "temp" | "rename"]> = [
    ["SIGTERM", "temp"],
    ["SIGINT", "temp"],
    ["SIGHUP", "temp"],
    ["SIGTERM", "rename"],
  ];
  for (const [signal, at] of cases) {
    test(`${signal} while the write is at its ${at} step leaves a whole CSV and nothing beside it`, async () => {
      const ledger = writeFixture();
      const pause = path.join(tempDir(), "pause");
      const server = await startServer(["--ledger", ledger.csv, "--write"], {
        preload: ["test/pause.cjs"],
        env: { QM_TEST_PAUSE: pause, QM_TEST_PAUSE_AT: at },
      });
      const previewId = await previewLunch(server.client, ledger.csv);
      const next = readFileSync(ledger.csv, "utf8");
      assert.equal(next, ledger.text);
      void call(server.client, "apply_budget_changes", { previewId }).catch(() => undefined);
      await until(() => existsSync(`${pause}.reached`));
      assert.ok(existsSync(path.join(ledger.dir, ".Home.csv.quillmoor.lock")), "the write holds its lock");

      process.kill(server.pid, signal);
      await new Promise((resolve) => setTimeout(resolve, 100));
      writeFileSync(`${pause}.go`, "");
      await until(() => !alive(server.pid));

      assert.deepEqual(readdirSync(ledger.dir), ["Home.csv"]);
      const after = readFileSync(ledger.csv, "utf8");
      if (at === "temp") assert.equal(after, ledger.text);
      else assert.match(after, /Soup/);

      // The next writer is not blocked.
      const again = await startServer(["--ledger", ledger.csv, "--write"]);
      const applied = await ok(again.client, "apply_budget_changes", { previewId: await previewLunch(again.client, ledger.csv) });
      assert.equal(applied.saved, true);
      await again.close();
    });
  }

  test("a server with no write in flight ends at once", async () => {
    const ledger = writeFixture();
    const server = await startServer(["--ledger", ledger.csv, "--write"]);
    process.kill(server.pid, "SIGTERM");
    await until(() => !alive(server.pid), 2000);
  });
});

describe("many calls at once", () => {
  test("the CSV is read one call at a time, and every call is answered", async () => {
    const ledger = writeFixture();
    const reads = path.join(tempDir(), "reads.txt");
    const server = await startServer(["--ledger", ledger.csv, "--write"], {
      preload: ["test/reads.cjs"],
      env: { QM_TEST_READS: reads },
    });
    const version = sha256(ledger.text);
    const calls = [
      ...Array.from({ length: 10 }, () => ok(server.client, "get_budget_summary", { month: "2026-03" })),
      ...Array.from({ length: 10 }, () => ok(server.client, "find_budget_transactions", { query: "shop" })),
      ...Array.from({ length: 5 }, () => ok(server.client, "list_budget_categories", {})),
      ...Array.from({ length: 5 }, () =>
        ok(server.client, "preview_budget_changes", { version, changes: [{ action: "add_transaction", values: lunch }] }),
      ),
    ];
    const answers = await Promise.all(calls);
    for (const answer of answers.slice(0, 25)) assert.equal(answer.version, version);
    assert.deepEqual(answers[10].rows.map((row: { id: string }) => row.id), ["t1", "t4"]);
    assert.equal(readFileSync(reads, "utf8"), "1");
  });
});

describe("the longest CSV name", () => {
  test("a name whose lock file name just fits is served and written", async () => {
    const name = `${"a".repeat(235)}.csv`;
    const ledger = writeFixture(fixtureBudget(), name);
    const server = await startServer(["--ledger", ledger.csv, "--write"]);
    const applied = await ok(server.client, "apply_budget_changes", { previewId: await previewLunch(server.client, ledger.csv) });
    assert.equal(applied.version, sha256(readFileSync(ledger.csv)));
    assert.deepEqual(readdirSync(ledger.dir), [name]);
  });
});
