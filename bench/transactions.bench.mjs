// Transactions page benchmark against the built page (dist/) in headless
// Chromium with a budget of 50,000 transactions over the in-memory storage
// (bench/lib/pageBench.mjs). Prints, per run:
//   - a keystroke in the search field (every month shown): the input event to
//     the updated list in the document, and to the next frame;
//   - a sort change (every month shown) to the updated list and the next frame;
//   - the bulk deletion of 10,000 chosen entries (every entry tagged
//     "household"): the confirmation's button to the frame showing the toast.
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
const count = Number(process.env.BENCH_COUNT ?? 50_000);
const budgetText = await benchBudgetText(count);
const { url, server } = await serveDist();
const typed = "cedar street";

const browser = await launchChromium();
try {
  const keysDom = [];
  const keysFrame = [];
  const sortsDom = [];
  const sortsFrame = [];
  const deletes = [];
  let chosen = 0;
  let left = 0;
  for (let run = 0; run < runs; run++) {
    const context = await benchContext(browser, memoryStorageScript(budgetText));
    const page = await context.newPage();
    page.on("pageerror", (e) => console.error("page error", e.message));
    page.setDefaultTimeout(waitMs);
    await page.goto(`${url}#/transactions`);
    await page.locator(".count").waitFor();
    await page.getByLabel("Period").selectOption("all");
    await page.locator(".entry-row").first().waitFor();

    // One keystroke at a time, as typed.
    for (let i = 1; i <= typed.length; i++) {
      const [dom, frame] = await timeChange(page, "input[aria-label='Filter transactions']", typed.slice(0, i), "input");
      keysDom.push(dom);
      keysFrame.push(frame);
    }
    await timeChange(page, "input[aria-label='Filter transactions']", "", "input");
    for (const order of ["amount", "oldest", "newest"]) {
      const [dom, frame] = await timeChange(page, "select[aria-label='Sort transactions']", order, "change");
      sortsDom.push(dom);
      sortsFrame.push(frame);
    }

    await page.getByLabel("Filter transactions").fill("household");
    await page.getByRole("button", { name: "Select", exact: true }).click();
    await page.locator(".all-matching input").check();
    chosen = Number((await page.locator(".all-matching").textContent()).match(/· (\d+) selected/)[1]);
    await page.locator(".select-bar").getByRole("button", { name: "Delete" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Delete selected" }).waitFor();
    deletes.push(
      await page.evaluate(async () => {
        const button = [...document.querySelectorAll("dialog button")].find((b) => b.textContent.trim() === "Delete selected");
        const start = performance.now();
        button.click();
        const shown = await window.__untilFrame(() =>
          [...document.querySelectorAll("[role=status]")].some((s) => s.textContent.includes("Selected transactions deleted")),
        );
        return shown - start;
      }),
    );
    left = await page.evaluate(() => JSON.parse(localStorage.getItem("quillmoor.ledger.v1")).transactions.length);
    await context.close();
  }
  console.log(
    `transactions page with ${count.toLocaleString("en-US")} transactions (headless Chromium ${browser.version()}, ${runs} runs, median [min-max])`,
  );
  figureLine(`keystroke to updated list (${keysDom.length} keystrokes)`, keysDom, 52);
  figureLine("keystroke to next frame", keysFrame, 52);
  figureLine(`sort change to updated list (${sortsDom.length} changes)`, sortsDom, 52);
  figureLine("sort change to next frame", sortsFrame, 52);
  figureLine(`delete ${chosen.toLocaleString("en-US")} chosen, confirm to toast`, deletes, 52);
  console.log(`  ${left.toLocaleString("en-US")} transactions stored after each deletion`);
} finally {
  await browser.close();
  server.close();
}

/**
 * Sets a control's value and dispatches its event; gives the time until the
 * list in the document is updated (the page's update runs before the next
 * task) and until the next animation frame.
 */
async function timeChange(page, selector, value, event) {
  return page.evaluate(
    async ([sel, val, type]) => {
      const control = document.querySelector(sel);
      const start = performance.now();
      control.value = val;
      control.dispatchEvent(new Event(type, { bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 0));
      const dom = performance.now() - start;
      await new Promise((resolve) => requestAnimationFrame(resolve));
      return [dom, performance.now() - start];
    },
    [selector, value, event],
  );
}
