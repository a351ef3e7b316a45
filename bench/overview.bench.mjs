// Overview benchmark against the built page (dist/) in headless Chromium with
// a budget of 50,000 transactions. Prints:
//   - opening the page on the overview: navigation start to the first frame
//     that shows the whole dashboard (budget read and repaired, due entries,
//     month summary, every section drawn);
//   - switching to the overview from another page: route change to that frame;
//   - saving one transaction: submit click to the frame that shows the toast,
//     for a new entry (49,999 -> 50,000) and for edits at 50,000.
// A 50,000-entry budget is larger than Chromium's local-storage quota, so the
// page runs over an in-memory storage object with the same interface; the
// commit still serialises and writes the whole document on every save.
import { build } from "esbuild";
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = fileURLToPath(new URL("..", import.meta.url));
const dist = join(root, "dist");
const today = "2025-03-10";
const now = new Date("2025-03-10T10:00:00-04:00");
const runs = 5;
// Generous waits: a loaded machine must slow the figures, not end the run.
const waitMs = 120_000;

const fixture = await build({
  entryPoints: [fileURLToPath(new URL("./overview.bench.fixture.ts", import.meta.url))],
  bundle: true,
  write: false,
  format: "esm",
  platform: "node",
  absWorkingDir: root,
  logLevel: "error",
});
const { overviewBenchBudget } = await import(
  `data:text/javascript;base64,${Buffer.from(fixture.outputFiles[0].text).toString("base64")}`
);
const budgetText = overviewBenchBudget(Number(process.env.BENCH_COUNT ?? 49_999), today);

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
const server = createServer(async (req, res) => {
  try {
    let file = normalize(join(dist, decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)));
    if (file !== dist && !file.startsWith(dist + sep)) throw new Error("outside");
    if ((await stat(file)).isDirectory()) file = join(file, "index.html");
    res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    res.end(await readFile(file));
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/`;

// Before any page script: an in-memory storage holding the budget, and a
// frame watcher that records when the whole dashboard is first on screen.
const initScript = `(() => {
  const data = new Map([["quillmoor.ledger.v1", ${JSON.stringify(budgetText)}]]);
  const storage = {
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => { data.set(String(k), String(v)); },
    removeItem: (k) => { data.delete(k); },
    clear: () => data.clear(),
    key: (i) => [...data.keys()][i] ?? null,
    get length() { return data.size; },
  };
  Object.defineProperty(window, "localStorage", { value: storage, configurable: true });
  window.__dashboardShown = () =>
    document.querySelectorAll(".dashboard .bar-button").length === 6 &&
    document.querySelector(".dashboard .chart-svg path") !== null &&
    document.querySelector(".dashboard .recent .entry-row") !== null;
  window.__untilFrame = (test) => new Promise((resolve) => {
    const step = () => (test() ? resolve(performance.now()) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  });
  window.__firstRender = window.__untilFrame(() => window.__dashboardShown());
})();`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`;

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--disable-gpu"] });
try {
  const opens = [];
  const switches = [];
  const adds = [];
  const edits = [];
  let count = 0;
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 1330, height: 890 }, locale: "en-US", timezoneId: "America/New_York", serviceWorkers: "block" });
    await context.clock.setFixedTime(now);
    await context.addInitScript(initScript);
    const page = await context.newPage();
    page.on("crash", () => console.error("page crashed"));
    page.on("pageerror", (e) => console.error("page error", e.message));
    page.setDefaultTimeout(waitMs);
    await page.goto(`${url}#/`);
    opens.push(await page.evaluate(() => window.__firstRender));

    // Another page, then back to the overview through the router.
    await page.evaluate(() => (location.hash = "#/help"));
    await page.waitForFunction(() => !document.querySelector(".dashboard"), null, { timeout: waitMs });
    switches.push(
      await page.evaluate(async () => {
        const start = performance.now();
        location.hash = "#/";
        return (await window.__untilFrame(() => window.__dashboardShown())) - start;
      }),
    );

    // A new expense through the form: 49,999 -> 50,000 transactions.
    await page.locator(".recent").waitFor();
    await page.getByRole("button", { name: /^Add/ }).first().click();
    const form = page.getByRole("dialog");
    await form.getByLabel("Amount (USD)").fill("12.34");
    await form.getByLabel("Description").fill("Benchmark entry");
    adds.push(await timeSubmit(page, "Save transaction", "Transaction added"));
    count = await page.evaluate(() => JSON.parse(localStorage.getItem("quillmoor.ledger.v1")).transactions.length);

    // An edit at 50,000.
    await page.locator(".recent .entry-row").first().click();
    await page.getByRole("dialog").getByLabel("Amount (USD)").fill("13.00");
    edits.push(await timeSubmit(page, "Save changes", "Transaction updated"));
    await context.close();
  }
  console.log(`overview with ${count.toLocaleString("en-US")} transactions (headless Chromium ${browser.version()}, ${runs} runs, median [min-max])`);
  const line = (label, values) =>
    console.log(`  ${label.padEnd(46)} ${ms(median(values))} [${ms(Math.min(...values))} - ${ms(Math.max(...values))}]`);
  line("open page on the overview to first full render", opens);
  line("switch to the overview to first full render", switches);
  line("save a new transaction, submit to toast", adds);
  line("save an edited transaction, submit to toast", edits);
} finally {
  await browser.close();
  server.close();
}

/** Clicks the form's submit button and waits for the frame showing the toast. */
async function timeSubmit(page, button, toast) {
  return page.evaluate(
    async ([label, text]) => {
      const submit = [...document.querySelectorAll("dialog button[type=submit]")].find((b) => b.textContent.trim() === label);
      const start = performance.now();
      submit.click();
      const shown = await window.__untilFrame(() =>
        [...document.querySelectorAll("[role=status]")].some((s) => s.textContent.includes(text)),
      );
      return shown - start;
    },
    [button, toast],
  );
}
