// Measures the largest generated budget that the budget store's commit keeps
// in local storage of headless Chromium, a WebKitGTK web view and the desktop
// program's own window (its page origin), and checks that the first budget too
// large fails with the save sentence while the stored budget stays intact.
import { build } from "esbuild";
import { createServer } from "node:http";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { execFile, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { homeEnv } from "../native/tests/window/window_program.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const bundle = await build({
  entryPoints: [fileURLToPath(new URL("./storage.bench.entry.ts", import.meta.url))],
  bundle: true,
  write: false,
  format: "iife",
  target: "es2022",
  absWorkingDir: root,
  nodePaths: [`${root}/node_modules`],
  alias: { "@core": `${root}/core/src/index.ts` },
  define: { "process.env.NODE_ENV": '"production"', __VUE_OPTIONS_API__: "false", __VUE_PROD_DEVTOOLS__: "false" },
  logLevel: "error",
});
const script = bundle.outputFiles[0].text;
const page = `<!doctype html><meta charset="utf-8"><title>storage bench</title><script src="/bench.js"></script>`;

const server = createServer((req, res) => {
  if (req.url === "/bench.js") {
    res.writeHead(200, { "content-type": "text/javascript" });
    res.end(script);
  } else {
    res.writeHead(200, { "content-type": "text/html" });
    res.end(page);
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const { port } = server.address();

function report(engine, result) {
  const { largest, smallestFailing, attempts } = result;
  console.log(`${engine}: ${attempts.length} commits tried`);
  for (const a of attempts) {
    console.log(
      `  ${String(a.count).padStart(6)} transactions, ${String(a.chars).padStart(9)} chars: ${a.ok ? "stored " : "refused"} in ${a.ms.toFixed(1)} ms`,
    );
  }
  if (largest) {
    console.log(
      `  largest budget stored: ${largest.count} transactions (${largest.chars} characters of JSON), commit ${largest.ms.toFixed(1)} ms`,
    );
  }
  if (smallestFailing) {
    const f = smallestFailing;
    console.log(`  smallest refused: ${f.count} transactions (${f.chars} characters)`);
    console.log(`  sentence: ${JSON.stringify(f.message)}`);
    console.log(
      `  store error equals sentence: ${f.error === f.message}; stored text kept: ${f.keptStored}; document kept: ${f.keptData}`,
    );
  } else {
    console.log("  every size up to 50,000 transactions was stored");
  }
  const f = result.full;
  console.log(
    `  50,000 transactions in memory storage: commit ${f.commitMs.toFixed(1)} ms, one added entry ${f.editMs.toFixed(1)} ms, ` +
      `newest-first order ${f.sortMs.toFixed(1)} ms, backup file text ${f.backupTextMs.toFixed(1)} ms (${f.chars} characters)`,
  );
  console.log(`  read back by a fresh store: ${result.reloaded} transactions${result.reloadError ? `, error ${JSON.stringify(result.reloadError)}` : ""}`);
}

const url = `http://127.0.0.1:${port}/`;
try {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const tab = await browser.newPage();
    await tab.goto(url);
    report(`headless Chromium ${browser.version()}`, await tab.evaluate(() => window.runStorageBench()));
  } finally {
    await browser.close();
  }

  // The desktop window's engine: a WebKitGTK web view with a fixed data folder.
  const helper = process.env.STORAGE_BENCH_WEBKIT;
  if (helper) {
    const dataDir = mkdtempSync(join(tmpdir(), "qm-storage-bench-"));
    try {
      const output = await new Promise((resolve, reject) => {
        execFile("xvfb-run", ["-a", helper, url, dataDir], { maxBuffer: 16 << 20, timeout: 300_000 }, (error, stdout, stderr) =>
          error ? reject(new Error(`${error.message}\n${stderr}`)) : resolve(stdout),
        );
      });
      const line = output.trim().split("\n").at(-1);
      report("WebKitGTK web view (desktop engine)", JSON.parse(line));
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  } else {
    console.log("WebKitGTK: helper not built, skipped");
  }

  // The desktop program itself: its automation build injects the same store
  // bundle into the page it serves, so the commits land in the local storage
  // of the program's own origin and data folder.
  const program = process.env.STORAGE_BENCH_PROGRAM;
  if (program) {
    const home = mkdtempSync(join(tmpdir(), "qm-storage-window-"));
    try {
      const result = await inDesktopWindow(program, home);
      if (typeof result === "string") console.log(`desktop window: ${result}`);
      else report("desktop window (quillmoor-automation, the page's own origin)", result);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  } else {
    console.log("desktop window: automation build or xvfb-run missing, skipped");
  }
} finally {
  server.close();
}

// Runs the store bundle inside the desktop program's page under Xvfb, with a
// throw-away home folder, and reads the result from the test channel's log.
async function inDesktopWindow(program, home) {
  const runner = `
;(() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoorTest;
  if (!channel || window.top !== window) return;
  setTimeout(async () => {
    let text;
    try {
      text = "result " + JSON.stringify(window.runStorageBench());
    } catch (error) {
      text = "error " + (error && error.message);
    }
    await channel.postMessage({ op: "log", text });
    await channel.postMessage({ op: "log", text: "done" });
  }, 1000);
})();
`;
  const scriptPath = join(home, "storage-bench.js");
  writeFileSync(scriptPath, script + runner);
  for (const dir of ["data", "config", "cache"]) mkdirSync(join(home, dir), { recursive: true });
  const child = spawn("xvfb-run", ["-a", program], {
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
    env: homeEnv(home, { QM_AUTOMATION_SCRIPT: scriptPath }),
  });
  let out = "";
  let err = "";
  child.stderr.on("data", (chunk) => (err += chunk));
  try {
    return await new Promise((resolve) => {
      const timer = setTimeout(() => resolve(`no report within 300 s; last error lines: ${err.trim().split("\n").slice(-3).join(" | ")}`), 300_000);
      child.stdout.on("data", (chunk) => {
        out += chunk;
        if (!out.includes("QMTEST done")) return;
        clearTimeout(timer);
        const line = out.split("\n").find((l) => l.startsWith("QMTEST result ") || l.startsWith("QMTEST error "));
        if (line && line.startsWith("QMTEST result ")) resolve(JSON.parse(line.slice("QMTEST result ".length)));
        else resolve(line ? line.slice("QMTEST ".length) : "no result reported");
      });
      child.on("exit", () => {
        clearTimeout(timer);
        resolve(`the program ended before reporting; last error lines: ${err.trim().split("\n").slice(-3).join(" | ")}`);
      });
    });
  } finally {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // Already gone.
    }
  }
}
