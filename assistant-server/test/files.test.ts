// The server's own file access, driven in-process where a step in the middle
// of a write has to be reached.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import * as path from "node:path";
import { after, describe, test } from "node:test";
import { guardedRead, UserError, writeLedgerAtomically } from "../src/files";
import { readLedgerCsv } from "../src/core";
import { closeAll, tempDir } from "./harness";
import { sha256, writeFixture } from "./fixture";

after(closeAll);

async function refusal(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a refusal");
}

describe("guardedRead", () => {
  const dir = tempDir();
  const file = (name: string, content: string | Buffer) => {
    const target = path.join(dir, name);
    writeFileSync(target, content);
    return target;
  };

  test("reads up to the limit exactly and keeps a byte-order mark", async () => {
    assert.equal(await guardedRead(file("exact.txt", "abcd"), 4), "abcd");
    assert.equal(await guardedRead(file("bom.txt", "\uFEFFhi")), "\uFEFFhi");
  });

  const refused: Array<[string, () => string]> = [
    ["one byte over the limit", () => file("over.txt", "abcde")],
    ["a missing file", () => path.join(dir, "missing.txt")],
    ["a link to a regular file", () => {
      const link = path.join(dir, "link.txt");
      symlinkSync(file("target.txt", "abc"), link);
      return link;
    }],
    ["a folder", () => {
      mkdirSync(path.join(dir, "folder"));
      return path.join(dir, "folder");
    }],
    ["a named pipe, without blocking", () => {
      const fifo = path.join(dir, "pipe");
      execFileSync("mkfifo", [fifo]);
      return fifo;
    }],
    ["an overlong UTF-8 sequence", () => file("overlong.txt", Buffer.from([0x41, 0xc0, 0xaf]))],
    ["an encoded surrogate", () => file("surrogate.txt", Buffer.from([0xed, 0xa0, 0x80]))],
    ["a truncated sequence at the end", () => file("cut.txt", Buffer.from([0x41, 0xe2, 0x82]))],
  ];
  for (const [name, make] of refused) {
    test(`refuses ${name} with an error that carries no message`, async () => {
      const error = (await refusal(guardedRead(make(), 4))) as Error;
      assert.ok(!(error instanceof UserError));
      assert.equal(error.message, "");
    });
  }
});

describe("writeLedgerAtomically", () => {
  const validate = (text: string) => void readLedgerCsv(text);
  const noop = async () => undefined;

  test("replaces the file, gives the new fingerprint and leaves nothing beside it", async () => {
    const ledger = writeFixture();
    chmodSync(ledger.csv, 0o640);
    const next = ledger.text.replace("Weekly shop", "Weekly groceries");
    const version = await writeLedgerAtomically(ledger.csv, sha256(ledger.text), next, noop, validate);
    assert.equal(version, sha256(readFileSync(ledger.csv)));
    assert.equal(readFileSync(ledger.csv, "utf8"), next);
    assert.equal(statSync(ledger.csv).mode & 0o777, 0o640, "the replaced file keeps its mode");
    assert.deepEqual(readdirSync(ledger.dir), ["Home.csv"]);
  });

  test("holds the lock file, owner-only, while it writes", async () => {
    const ledger = writeFixture();
    let lockMode = -1;
    let temps: string[] = [];
    await writeLedgerAtomically(ledger.csv, sha256(ledger.text), ledger.text, async () => {
      lockMode = statSync(path.join(ledger.dir, ".Home.csv.quillmoor.lock")).mode & 0o777;
      temps = readdirSync(ledger.dir).filter((name) => /^\.quillmoor-[0-9a-f-]{36}\.tmp$/.test(name));
    }, validate);
    assert.equal(lockMode, 0o600);
    assert.equal(temps.length, 1);
  });

  const failures: Array<[string, (ledger: ReturnType<typeof writeFixture>) => Parameters<typeof writeLedgerAtomically>, string | null]> = [
    ["a new text that is not a full ledger", (l) => [l.csv, sha256(l.text), "record,id\r\n", noop, validate], null],
    ["a file that changed before the rename", (l) => [l.csv, sha256("other"), l.text, noop, validate], "The CSV changed. Review it and preview again."],
    ["an access change just before the rename", (l) => [l.csv, sha256(l.text), l.text.replace("Lunch", "Dinner"), async () => {
      throw new UserError("Access changed in Quillmoor. Reconnect and restart the client.");
    }, validate], "Access changed in Quillmoor. Reconnect and restart the client."],
  ];
  for (const [name, args, message] of failures) {
    test(`${name} leaves the CSV untouched and no file of its own`, async () => {
      const ledger = writeFixture();
      const error = (await refusal(writeLedgerAtomically(...args(ledger)))) as Error;
      if (message === null) assert.ok(!(error instanceof UserError));
      else assert.deepEqual([error instanceof UserError, error.message], [true, message]);
      assert.equal(readFileSync(ledger.csv, "utf8"), ledger.text);
      assert.deepEqual(readdirSync(ledger.dir), ["Home.csv"]);
    });
  }

  // Another program that ignores the lock file changes the CSV after the
  // re-read (here while the access check runs): the write is refused and its
  // edit kept, whether it rewrote the file in place or renamed a new one in.
  const otherEdits: Array<[string, string]> = [
    ["rewrites it in place, same size", "fs.writeFileSync(csv, fs.readFileSync(csv, 'utf8').replace('Lunch', 'Lumch'))"],
    ["appends to it", "fs.appendFileSync(csv, 'x')"],
    ["renames a copy over it", "fs.writeFileSync(csv + '.new', fs.readFileSync(csv)); fs.renameSync(csv + '.new', csv)"],
  ];
  for (const [name, script] of otherEdits) {
    test(`a program that ${name} just before the rename keeps its edit`, async () => {
      const ledger = writeFixture();
      let theirs = "";
      const error = (await refusal(
        writeLedgerAtomically(ledger.csv, sha256(ledger.text), ledger.text.replace("Weekly shop", "Mine"), async () => {
          execFileSync(process.execPath, ["-e", `const fs = require("node:fs"); const csv = ${JSON.stringify(ledger.csv)}; ${script}`]);
          theirs = readFileSync(ledger.csv, "utf8");
        }, validate),
      )) as Error;
      assert.deepEqual([error instanceof UserError, error.message], [true, "The CSV changed. Review it and preview again."]);
      assert.equal(readFileSync(ledger.csv, "utf8"), theirs);
      assert.deepEqual(readdirSync(ledger.dir), ["Home.csv"]);
    });
  }

  test("a folder where files cannot be created answers busy", async () => {
    const ledger = writeFixture();
    const missing = path.join(ledger.dir, "gone", "Home.csv");
    const error = (await refusal(writeLedgerAtomically(missing, sha256(ledger.text), ledger.text, noop, validate))) as Error;
    assert.equal(error.message, "The file is busy or read-only. Check the folder and try again.");
    assert.equal(existsSync(path.dirname(missing)), false);
  });
});
