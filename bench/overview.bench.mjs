// Overview benchmark against the built page (dist/) in headless Chromium with
// a budget of 50,000 transactions. Prints:
//   - opening the page on the overview: navigation start to the first frame
//     that shows the whole dashboard (budget read and repaired, due entries,
//     month summary, every section drawn);
//   - switching to the overview from another page: route change to that frame;
//   - saving one transaction: submit click to the frame that shows the toast,
//     for a new entry (49,999 -> 50,000) and for edits at 50,000.
// The page runs over an in-memory storage (bench/lib/pageBench.mjs).
import {
  benchBudgetText,
  benchContext,
  figureLine,
  launchChromium,
  memoryStorageScript,
  serveDist,
  waitMs,
} from "./lib/pageBench.mjs";

const runs = 5;
const budgetText = await benchBudgetText(Number(process.env.BENCH_COUNT ?? 49_999));
const { url, server } = await serveDist();

// A frame watcher that records when the whole dashboard is first on screen.
const watchScript = `(() => {
  window.__dashboardShown = () =>
    document.querySelectorAll(".dashboard .bar-button").length === 6 &&
    document.querySelector(".dashboard .chart-svg path") !== null &&
    document.querySelector(".dashboard .recent .entry-row") !== null;
  window.__firstRender = window.__untilFrame(() => window.__dashboardShown());
})();`;

const browser = await launchChromium();
try {
  const opens = [];
  const switches = [];
  const adds = [];
  const edits = [];
  let count = 0;
  for (let run = 0; run < runs; run++) {
    const context = await benchContext(browser, memoryStorageScript(budgetText), watchScript);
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
  const line = figureLine;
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
