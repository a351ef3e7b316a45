// Overview benchmark against the built page (dist/) in headless Chromium with
// a budget of 50,000 transactions dated up to today (the machine's own clock;
// nothing is faked). Every figure is taken from outside the page, on this
// process's clock: the page only reports, through a binding, the animation
// frame at which the awaited view is first on screen. Prints:
//   - opening the page on the overview: from the navigation request to the
//     first frame that shows the whole dashboard (budget read and repaired,
//     due entries, month summary, every section drawn);
//   - switching to the overview from another page: route change to that frame;
//   - saving one transaction: submit click to the frame that shows the toast,
//     for a new entry (49,999 -> 50,000) and for edits at 50,000;
//   - opening the page again in the same browser (its third open there);
//   - the same overview without our scripts: a copy of the drawn overview
//     (its elements and every style rule, taken in the first run) that reads
//     the budget from the same storage and parses it, opened the same way:
//     what drawing that overview and reading that budget cost the browser
//     itself, whatever code builds it.
// The page runs over an in-memory storage (bench/lib/pageBench.mjs) whose text
// it fetches from the bench server with one synchronous request.
import {
  benchBudgetText,
  copyPage,
  drawnOverview,
  fetchedStorageScript,
  figureLine,
  launchChromium,
  liveContext,
  localToday,
  serveDist,
  waitMs,
} from "./lib/pageBench.mjs";

const runs = 5;
const budgetText = await benchBudgetText(Number(process.env.BENCH_COUNT ?? 49_999), localToday());
// The copy sits beside the built style sheets' fonts, so their addresses hold.
const copyPath = "/assets/__bench-copy.html";
const copySheet = "/assets/__bench-copy.css";
const benchPages = new Map();
const { url, server } = await serveDist(budgetText, benchPages);

// A frame watcher: window.__reportFrame(test) calls the bench's binding at the
// first animation frame at which `test` holds.
const watchScript = `(() => {
  window.__dashboardShown = () =>
    document.querySelectorAll(".dashboard .bar-button").length === 6 &&
    document.querySelector(".dashboard .chart-svg path") !== null &&
    document.querySelector(".dashboard .recent .entry-row") !== null;
  window.__reportFrame = (test) => {
    const step = () => (test() ? window.__benchFrame() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  };
  window.__reportFrame(() => window.__dashboardShown());
})();`;

const now = () => Number(process.hrtime.bigint()) / 1e6;

const browser = await launchChromium();
try {
  const opens = [];
  const fetches = [];
  const switches = [];
  const adds = [];
  const edits = [];
  const reopens = [];
  const refetches = [];
  const copyOpens = [];
  const copyFetches = [];
  let count = 0;
  for (let run = 0; run < runs; run++) {
    const context = await liveContext(browser, fetchedStorageScript(), watchScript);
    let frame = () => {};
    await context.exposeBinding("__benchFrame", () => frame(now()));
    const nextFrame = () => new Promise((resolve) => (frame = resolve));
    const page = await context.newPage();
    page.on("crash", () => console.error("page crashed"));
    page.on("pageerror", (e) => console.error("page error", e.message));
    page.setDefaultTimeout(waitMs);

    let shown = nextFrame();
    let start = now();
    await page.goto(`${url}#/`);
    opens.push((await shown) - start);
    fetches.push(await page.evaluate(() => window.__budgetFetchMs));
    if (run === 0) {
      const drawn = await page.evaluate(drawnOverview);
      // The images' relative addresses name the page's folder, one above the copy's.
      drawn.html = drawn.html.replace(/ src="\.\//g, ' src="../');
      const read = `window.__budget = JSON.parse(localStorage.getItem("quillmoor.ledger.v1"));
window.__parsedEntries = window.__budget.transactions.length;`;
      benchPages.set(copyPath, copyPage(drawn, "./__bench-copy.css", read).page);
      benchPages.set(copySheet, drawn.rules);
    }

    // Another page, then back to the overview through the router.
    await page.evaluate(() => (location.hash = "#/help"));
    await page.waitForFunction(() => !document.querySelector(".dashboard"), null, { timeout: waitMs });
    shown = nextFrame();
    start = now();
    await page.evaluate(() => {
      location.hash = "#/";
      window.__reportFrame(() => window.__dashboardShown());
    });
    switches.push((await shown) - start);

    // A new expense through the form: 49,999 -> 50,000 transactions.
    await page.locator(".recent").waitFor();
    await page.getByRole("button", { name: /^Add/ }).first().click();
    const form = page.getByRole("dialog");
    await form.getByLabel("Amount (USD)").fill("12.34");
    await form.getByLabel("Description").fill("Benchmark entry");
    adds.push(await timeSubmit(page, nextFrame, "Save transaction", "Transaction added"));
    count = await page.evaluate(() => JSON.parse(localStorage.getItem("quillmoor.ledger.v1")).transactions.length);

    // An edit at 50,000.
    await page.locator(".recent .entry-row").first().click();
    await page.getByRole("dialog").getByLabel("Amount (USD)").fill("13.00");
    edits.push(await timeSubmit(page, nextFrame, "Save changes", "Transaction updated"));

    // The page opened twice more in the same browser, timing the last: the
    // engine has compiled the page's code and loaded its locale data before,
    // as for someone who opens the budget again.
    for (let again = 1; again <= 2; again++) {
      await new Promise((resolve) => setTimeout(resolve, 1000));
      shown = nextFrame();
      start = now();
      await page.goto(`${url}?again=${again}#/`);
      const open = (await shown) - start;
      if (again === 2) {
        reopens.push(open);
        refetches.push(await page.evaluate(() => window.__budgetFetchMs));
      }
    }
    await context.close();

    // The copy, in a fresh context of its own.
    const copyContext = await liveContext(browser, fetchedStorageScript(), watchScript);
    let copyFrame = () => {};
    await copyContext.exposeBinding("__benchFrame", () => copyFrame(now()));
    const copyTab = await copyContext.newPage();
    copyTab.setDefaultTimeout(waitMs);
    const copyShown = new Promise((resolve) => (copyFrame = resolve));
    start = now();
    await copyTab.goto(`${url}${copyPath.slice(1)}`);
    copyOpens.push((await copyShown) - start);
    copyFetches.push(await copyTab.evaluate(() => (window.__parsedEntries > 0 ? window.__budgetFetchMs : NaN)));
    await copyContext.close();
  }
  console.log(`overview with ${count.toLocaleString("en-US")} transactions (headless Chromium ${browser.version()}, ${runs} runs, median [min-max], timed from outside)`);
  const line = figureLine;
  line("open page on the overview to first full render", opens);
  line("  of which the budget's request (the storage read)", fetches);
  // The request stands in for a local-storage read, which a real start makes
  // from the storage the browser already holds: the page's own share apart.
  line("  the same without the request", opens.map((open, i) => open - fetches[i]));
  line("switch to the overview to first full render", switches);
  line("save a new transaction, submit to toast", adds);
  line("save an edited transaction, submit to toast", edits);
  line("open again in the same browser (third open)", reopens);
  line("  the same without the request", reopens.map((open, i) => open - refetches[i]));
  line("the overview without our scripts (a copy), open", copyOpens);
  line("  the same without the request", copyOpens.map((open, i) => open - copyFetches[i]));
} finally {
  await browser.close();
  server.close();
}

/** Clicks the form's submit button; the time until the frame showing the toast. */
async function timeSubmit(page, nextFrame, button, toast) {
  const shown = nextFrame();
  const start = now();
  await page.evaluate(
    ([label, text]) => {
      const submit = [...document.querySelectorAll("dialog button[type=submit]")].find((b) => b.textContent.trim() === label);
      submit.click();
      window.__reportFrame(() => [...document.querySelectorAll("[role=status]")].some((s) => s.textContent.includes(text)));
    },
    [button, toast],
  );
  return (await shown) - start;
}
