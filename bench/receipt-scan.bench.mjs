// One full scan of a receipt rendered at test time (prepare, recognise,
// recheck, up to the editor on screen), five times in headless Chromium
// against the built page and five times in the desktop window (its
// automation build under a private Xvfb). Prints each time and the medians;
// the last line is "receipt scan: chromium N ms, window M ms".
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startHarness } from "../web/e2e/harness.ts";
import { homeEnv, writeCheckScript } from "../native/tests/window/window_program.mjs";

const root = resolve(fileURLToPath(new URL("..", import.meta.url)));
const runs = 5;
const helpers = readFileSync(join(root, "web/e2e/receipt-scan.js"), "utf8");
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

async function chromiumTimes() {
  const h = await startHarness();
  try {
    const context = await h.newContext({});
    await context.addInitScript(helpers);
    const page = await context.newPage();
    await page.goto(`${h.baseUrl}#/receipts`);
    const times = [];
    for (let i = 0; i < runs; i += 1) {
      const read = await page.evaluate(async () => {
        const r = window.__qmReceipt;
        const result = await r.scan(90000);
        r.discard();
        return result;
      });
      times.push(read.ms);
    }
    return times;
  } finally {
    await h.close();
  }
}

function windowTimes() {
  const work = mkdtempSync(join(tmpdir(), "quillmoor-scan-bench-"));
  const home = join(work, "home");
  mkdirSync(home);
  const script = join(work, "scan.js");
  writeCheckScript("receipt_checks.js", { __RUNS__: runs }, script, helpers);
  const env = homeEnv(home, { QM_AUTOMATION_SCRIPT: script });
  return new Promise((done, fail) => {
    const child = spawn("timeout", ["300", "xvfb-run", "-a", join(root, "build/native/quillmoor-automation")], { env, stdio: ["ignore", "pipe", "ignore"] });
    let out = "";
    child.stdout.on("data", (d) => (out += d));
    child.on("exit", () => {
      rmSync(work, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
      for (const line of out.split("\n")) {
        if (!line.startsWith("QMTEST ")) continue;
        const message = JSON.parse(line.slice(7));
        if (Array.isArray(message.times)) return done(message.times);
        if (message.check) return fail(new Error(`window scan failed: ${JSON.stringify(message)}`));
      }
      fail(new Error("the window reported no scan times"));
    });
  });
}

const chromium = await chromiumTimes();
console.log(`chromium scans: ${chromium.join(", ")} ms`);
const window = await windowTimes();
console.log(`window scans: ${window.join(", ")} ms`);
console.log(`receipt scan: chromium ${median(chromium)} ms, window ${median(window)} ms`);
