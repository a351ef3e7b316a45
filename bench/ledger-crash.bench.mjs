// Kills the native ledger writer and the assistant server's writer at random
// points of 15 MB writes (SIGKILL and SIGTERM alternating), then tries one
// normal write. Counts CSVs that are neither the whole old nor the whole new
// text (torn), lock or temporary files a SIGTERM'd writer left (stale), and
// normal writes refused after a SIGTERM'd one (blocked). A SIGKILL'd writer
// may leave its lock, as designed; it is counted apart and removed by hand.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const runs = Number(process.env.CRASH_BENCH_RUNS ?? 200);
const writers = {
  native: [process.env.CRASH_NATIVE_WRITER],
  server: [process.execPath, process.env.CRASH_SERVER_WRITER],
};
const work = mkdtempSync(join(tmpdir(), "qm-crash-"));
const csv = join(work, "Home.csv");
const sha = (b) => createHash("sha256").update(b).digest("hex");

// Two whole ledgers of just under 15 MB that differ everywhere.
function ledger(fill) {
  const head = "record,id,date,type,amount,rest\r\n";
  const tail = "\r\nend,quillmoor.v1,,,,\r\n";
  const row = `transaction,${fill.repeat(8)},2026-01-01,expense,1,${fill.repeat(60)}\r\n`;
  const body = row.repeat(Math.floor((15 * 1024 * 1024 - 1024) / row.length));
  return Buffer.from(head + body.slice(0, -2) + tail);
}
const texts = { old: ledger("a"), new: ledger("b") };
const files = { old: join(work, "old.txt"), new: join(work, "new.txt") };
writeFileSync(files.new, texts.new);

function write(kind, expected, killAfterMs, signal) {
  return new Promise((done) => {
    const [command, ...args] = writers[kind];
    const started = process.hrtime.bigint();
    const child = spawn(command, [...args, csv, files.new, expected], { stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    let timer;
    if (killAfterMs !== null) timer = setTimeout(() => child.kill(signal), killAfterMs);
    child.on("exit", (code, sig) => {
      clearTimeout(timer);
      done({ code, signal: sig, stderr: stderr.trim(), ms: Number(process.hrtime.bigint() - started) / 1e6 });
    });
  });
}

const leftovers = () => readdirSync(work).filter((n) => n.startsWith("."));
const reset = () => {
  for (const name of leftovers()) rmSync(join(work, name), { force: true });
  writeFileSync(csv, texts.old);
};

let total = 0;
let torn = 0;
let stale = 0;
let blocked = 0;
for (const kind of Object.keys(writers)) {
  // How long one whole write takes, process start included.
  const times = [];
  for (let i = 0; i < 3; i++) {
    reset();
    const r = await write(kind, sha(texts.old), null);
    if (r.code !== 0) throw new Error(`${kind} writer failed: ${r.stderr}`);
    times.push(r.ms);
  }
  const span = times.sort((a, b) => a - b)[1];
  let kindTorn = 0;
  let kindStale = 0;
  let kindBlocked = 0;
  let killedLocks = 0;
  let endedWritten = 0;
  for (let i = 0; i < runs; i++) {
    reset();
    const signal = i % 2 === 0 ? "SIGKILL" : "SIGTERM";
    const r = await write(kind, sha(texts.old), Math.random() * span * 1.2, signal);
    const now = readFileSync(csv);
    const whole = now.equals(texts.old) || now.equals(texts.new);
    if (!whole) kindTorn++;
    if (now.equals(texts.new)) endedWritten++;
    const left = leftovers();
    if (signal === "SIGKILL") {
      if (left.length > 0) killedLocks++;
      continue;
    }
    if (left.length > 0) kindStale++;
    // One normal write after the SIGTERM'd one.
    const normal = await write(kind, sha(now), null);
    if (normal.code !== 0) kindBlocked++;
  }
  console.log(
    `${kind}: ${runs} runs, one write ${span.toFixed(0)} ms; ${kindTorn} torn, ${kindStale} stale and ${kindBlocked} blocked after SIGTERM; ` +
      `${endedWritten} ended with the new text; ${killedLocks} SIGKILL runs left a lock or temporary file`,
  );
  total += runs;
  torn += kindTorn;
  stale += kindStale;
  blocked += kindBlocked;
}
rmSync(work, { recursive: true, force: true });
console.log(`ledger crash: ${total} runs, ${torn} torn, ${stale} stale after SIGTERM, ${blocked} blocked after SIGTERM`);
