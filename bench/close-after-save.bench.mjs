// Does a change saved just before the window closes survive the next start?
// Runs the program's automation build under a private Xvfb: each start
// reports what the previous one saved, saves anew and closes within a delay
// (by the menu, by the close button, by SIGTERM), with an empty budget and
// with a large one. Prints the changes lost per way and delay.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomUUID } from "node:crypto";
import { homeEnv, writeCheckScript } from "../native/tests/window/window_program.mjs";

const program = process.env.CLOSE_BENCH_PROGRAM;
const runs = Number(process.env.CLOSE_BENCH_RUNS ?? 20);
const sizes = (process.env.CLOSE_BENCH_SIZES ?? "0,28000").split(",").map(Number);
const methods = (process.env.CLOSE_BENCH_METHODS ?? "menu,button,sigterm").split(",");
const delays = (process.env.CLOSE_BENCH_DELAYS ?? "0,50,500").split(",").map(Number);
const work = mkdtempSync(join(tmpdir(), "qm-close-bench-"));

function startOnce(home, config) {
  const script = join(work, "page.js");
  writeCheckScript("close_after_save.js", { __CONFIG__: JSON.stringify(config) }, script);
  const env = homeEnv(home, { QM_AUTOMATION_SCRIPT: script });
  return new Promise((done) => {
    const child = spawn(program, [], { env, stdio: ["ignore", "pipe", "ignore"] });
    let rest = "";
    let report = null;
    const limit = setTimeout(() => child.kill("SIGKILL"), 60000);
    child.stdout.on("data", (d) => {
      rest += d;
      for (let nl; (nl = rest.indexOf("\n")) >= 0; rest = rest.slice(nl + 1)) {
        const line = rest.slice(0, nl);
        if (!line.startsWith("QMTEST ")) continue;
        report = JSON.parse(line.slice(7));
        if (config.method === "sigterm") setTimeout(() => child.kill("SIGTERM"), config.delay);
      }
    });
    child.on("exit", (code, signal) => {
      clearTimeout(limit);
      done({ report, code, signal });
    });
  });
}

const started = Date.now();
const rows = [];
for (const count of sizes) {
  const home = join(work, `home-${count}`);
  // A first start saves the budget of this size and closes after a while.
  let last = randomUUID();
  await startOnce(home, { count, token: last, method: "menu", delay: 3000 });
  for (const method of methods) {
    for (const delay of delays) {
      let lost = 0;
      let probeLost = 0;
      let failed = 0;
      for (let i = 0; i < runs; i++) {
        const token = randomUUID();
        const r = await startOnce(home, { count, token, method, delay });
        if (!r.report || r.report.error) failed++;
        else {
          // This start saw what the start before it saved?
          if (r.report.seen !== last) lost++;
          if (r.report.probe !== last) probeLost++;
        }
        last = token;
      }
      // The last save of the row is checked by the first start of the next.
      rows.push({ count, method, delay, lost, probeLost, failed });
      console.log(`${count} transactions, ${method}, ${delay} ms: ${lost} of ${runs} budget saves lost, ${probeLost} probe keys lost, ${failed} runs failed`);
    }
  }
  const check = await startOnce(home, { count, token: randomUUID(), method: "menu", delay: 3000 });
  if (check.report?.seen !== last) console.log(`${count} transactions: the row's last save was lost`);
}
const total = rows.reduce((n, r) => n + r.lost, 0);
const all = rows.length * runs;
console.log(`close after save: ${all} closes, ${total} changes lost, ${Math.round((Date.now() - started) / 1000)} s`);
rmSync(work, { recursive: true, force: true });
