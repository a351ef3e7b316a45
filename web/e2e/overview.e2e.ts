// The main road on the overview: adding, editing and deleting entries, a
// schedule that posts at once, the example budget's figures and the chart's
// keyboard inspection, all against the built page with a fixed clock.
import { describe, expect, it } from "vitest";
import { shot, storageItem, type Page } from "./harness";
import { useHarness } from "./useHarness";
import { emptyBudget, toDocument, formatMoney, monthSummary, buildExampleBudget } from "@core";
import type { Transaction } from "@core";

// 10 March 2025, 10:00 in New York (the harness's time zone).
const now = "2025-03-10T10:00:00-04:00";

const h = useHarness();

function seeded(transactions: Partial<Transaction>[]): Record<string, string> {
  const budget = emptyBudget();
  const list = transactions.map((t, i) => ({
    id: `t${i + 1}`,
    type: "expense",
    category: "7",
    description: "",
    isRecurring: false,
    ...t,
  })) as Transaction[];
  return { "quillmoor.ledger.v1": JSON.stringify(toDocument({ ...budget, transactions: list })) };
}

/** The visible parts of a row, one blank between them. */
async function rowText(row: ReturnType<Page["locator"]>): Promise<string> {
  return (await row.locator(":scope > *").allTextContents()).map((t) => t.trim()).join(" ");
}

const dialog = (page: Page) => page.getByRole("dialog");
const toast = (page: Page) => page.getByRole("status");
const balance = (page: Page) => page.locator(".balance-figure");

describe("overview", () => {
  it("adds income from the welcome panel, refusing bad amounts first", async () => {
    const { page, context } = await h.open("/", { now });
    await expect.poll(() => page.getByRole("heading", { name: "Start with a paycheck or a bill." }).count()).toBe(1);
    await shot(page, "overview-welcome");
    await page.locator(".welcome").getByRole("button", { name: "Add transaction" }).click();
    const form = dialog(page);
    await form.getByLabel("Amount (USD)").waitFor();
    expect(await form.getByRole("button", { name: "Income" }).getAttribute("aria-pressed")).toBe("true");
    expect(await form.getByLabel("Date").inputValue()).toBe("2025-03-10");

    const amount = form.getByLabel("Amount (USD)");
    const save = form.getByRole("button", { name: "Save transaction" });
    for (const [text, message] of [
      ["12.345", "Use a number with up to two decimal places."],
      ["0", "Enter an amount between 0.01 and 1,000,000,000."],
    ]) {
      await amount.fill(text);
      await save.click();
      expect(await form.getByRole("alert").textContent()).toBe(message);
    }
    await amount.fill("2500");
    await form.getByLabel("Description").fill("Paycheck");
    await save.click();
    await expect.poll(() => toast(page).textContent()).toContain("Transaction added");
    expect(await balance(page).textContent()).toContain("$2,500.00");
    expect(await page.locator(".recent").textContent()).toContain("Paycheck");
    expect(await page.locator(".balance-line").textContent()).toContain(
      "Income less spending and savings for March 2025.",
    );
    const stored = JSON.parse((await storageItem(page, "quillmoor.ledger.v1")) ?? "{}");
    expect(stored.transactions).toMatchObject([{ amount: 2500, type: "income", description: "Paycheck", date: "2025-03-10" }]);
    await shot(page, "overview-first-income");
    await context.close();
  });

  it("counts a future-dated entry in the forecast line, not the balance", async () => {
    const storage = seeded([{ type: "income", category: "1", amount: 1000, date: "2025-03-02", description: "Pay" }]);
    const { page, context } = await h.open("/", { now, storage });
    await balance(page).waitFor();
    await page.locator(".recent").getByRole("button", { name: "Pay" }).waitFor();
    // An empty form from the frame's add button (the expense default).
    await page.getByRole("button", { name: /^Add/ }).first().click();
    const form = dialog(page);
    // A type change moves the category to the new type's first one.
    expect(await form.getByLabel("Category").inputValue()).toBe("5");
    await form.getByRole("button", { name: "Savings" }).click();
    expect(await form.getByLabel("Category").inputValue()).toBe("13");
    expect(await form.getByText("Refund · subtract from spending").count()).toBe(0);
    await form.getByRole("button", { name: "Expense" }).click();
    expect(await form.getByLabel("Category").inputValue()).toBe("5");
    await form.getByLabel("Amount (USD)").fill("120.50");
    await form.getByLabel("Date").fill("2025-03-20");
    expect(await form.textContent()).toContain("Future entries count toward your forecast until their date arrives.");
    await form.getByLabel("Description").fill("Dentist");
    await form.getByRole("button", { name: "Save transaction" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Added to your forecast");
    expect(await balance(page).textContent()).toContain("$1,000.00");
    expect((await page.locator(".balance-line").textContent())?.replace(/\s+/g, " ").trim()).toBe(
      "Month-end forecast $879.50 · 1 planned",
    );
    const coming = page.locator(".coming");
    expect(await coming.getByRole("heading").textContent()).toBe("Next 31 days");
    expect(await rowText(coming.locator(".upcoming-row").first())).toBe("Mar 20 Dentist \u2212$120.50");
    await shot(page, "overview-forecast");
    await context.close();
  });

  it("edits an entry and deletes it after its confirmation", async () => {
    const storage = seeded([
      { type: "income", category: "1", amount: 1000, date: "2025-03-02", description: "Pay" },
      { amount: 40, date: "2025-03-05", description: "Groceries", tags: ["food"] },
    ]);
    const { page, context } = await h.open("/", { now, storage });
    await page.locator(".recent").getByRole("button", { name: /Groceries/ }).click();
    const form = dialog(page);
    expect(await form.getByRole("heading").first().textContent()).toBe("Edit transaction");
    expect(await form.getByLabel("Amount (USD)").inputValue()).toBe("40.00");
    await form.getByLabel("Amount (USD)").fill("45.25");
    await form.getByRole("button", { name: "Save changes" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Transaction updated");
    expect(await balance(page).textContent()).toContain("$954.75");

    await page.locator(".recent").getByRole("button", { name: /Groceries/ }).click();
    await dialog(page).getByRole("button", { name: "Delete transaction" }).click();
    const confirm = dialog(page);
    await expect.poll(() => confirm.getByRole("heading").first().textContent()).toBe("Delete this transaction?");
    expect(await confirm.textContent()).toContain("Groceries · $45.25 on 2025-03-05. This cannot be undone.");
    await confirm.getByRole("button", { name: "Delete transaction" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Transaction deleted");
    expect(await balance(page).textContent()).toContain("$1,000.00");
    expect(await page.locator(".recent").textContent()).not.toContain("Groceries");
    const stored = JSON.parse((await storageItem(page, "quillmoor.ledger.v1")) ?? "{}");
    expect(stored.transactions.map((t: Transaction) => t.id)).toEqual(["t1"]);
    await context.close();
  });

  it("makes a schedule from an entry whose due entries post at once", async () => {
    const storage = seeded([{ amount: 30, date: "2025-03-05", description: "Gym", category: "10" }]);
    const { page, context } = await h.open("/", { now, storage });
    await page.locator(".recent").getByRole("button", { name: /Gym/ }).click();
    await dialog(page).getByRole("button", { name: "Make recurring" }).click();
    const form = dialog(page);
    await expect.poll(() => form.getByRole("heading").first().textContent()).toBe("Add schedule");
    expect(await form.getByLabel("Description").inputValue()).toBe("Gym");
    expect(await form.textContent()).toContain("The original transaction counts as the first occurrence.");
    expect(await form.locator(".hint").textContent()).toBe("0 entries will post now. Next due Apr 5, 2025.");
    await form.getByLabel("First date").fill("2025-02-01");
    await expect.poll(() => form.locator(".hint").textContent()).toBe("2 entries will post now. Next due Apr 1, 2025.");
    expect(await form.textContent()).not.toContain("The original transaction counts");
    await shot(page, "overview-schedule-form");
    await form.getByRole("button", { name: "Save schedule" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Schedule saved");
    // Mar 1 is posted now (Feb 1 too, in February); Apr 1 is coming up.
    expect(await page.locator(".recent .entry-row").count()).toBe(2);
    expect(await balance(page).textContent()).toContain("-$60.00");
    expect(await rowText(page.locator(".coming .upcoming-row").first())).toBe("Apr 1 Gym \u2212$30.00");
    const stored = JSON.parse((await storageItem(page, "quillmoor.ledger.v1")) ?? "{}");
    expect(stored.transactions.map((t: Transaction) => t.date).sort()).toEqual(["2025-02-01", "2025-03-01", "2025-03-05"]);
    expect(stored.recurringTransactions).toHaveLength(1);
    expect(stored.recurringTransactions[0]).toMatchObject({ lastGenerated: "2025-03-01", frequency: "monthly" });
    await context.close();
  });

  it("shows the example budget's figures for the month", async () => {
    const { page, context } = await h.open("/", { now });
    await page.locator(".welcome").getByRole("button", { name: "Explore example" }).click();
    await balance(page).waitFor();
    const summary = monthSummary(buildExampleBudget("2025-03-10"), "2025-03", "2025-03-10");
    const money = (n: number) => formatMoney(n, "en-US", "USD");
    expect(await balance(page).textContent()).toContain(money(summary.actual.available));
    const tiles = await page.locator(".tile-value").allTextContents();
    expect(tiles).toEqual([summary.actual.income, summary.actual.expense, summary.actual.savings].map(money));
    expect(await page.locator(".recent .entry-row").count()).toBe(Math.min(5, summary.rows.length));
    const names = await page.locator(".spend-name").allTextContents();
    expect(names).toEqual(summary.breakdown.slice(0, 5).map((r) => r.name));
    if (summary.future.length > 0) {
      expect(await page.locator(".balance-line").textContent()).toContain(`${summary.future.length} planned`);
      expect(await page.locator(".balance-line").textContent()).toContain(money(summary.forecast.available));
    }
    expect(await page.locator(".bar-button").count()).toBe(6);
    expect(await page.locator(".bar-button.current").getAttribute("aria-label")).toBe(
      `Mar 2025 spending ${money(summary.trend[5].expense)}`,
    );
    await shot(page, "overview-example");
    // Pressing an earlier bar moves the whole page to that month.
    await page.locator(".bar-button").first().click();
    await expect.poll(() => page.locator(".bar-button.current").getAttribute("aria-label")).toContain("Oct 2024");
    await context.close();
  });

  it("lays the sections out in two columns, and in one column in their own order on narrow windows", async () => {
    const storage = seeded([{ type: "income", category: "1", amount: 1000, date: "2025-03-02", description: "Pay" }]);
    const order = [".balance", ".where", ".recent", ".coming", ".trend"];
    for (const width of [1330, 700]) {
      const { page, context } = await h.open("/", { now, storage, width });
      await balance(page).waitFor();
      const boxes = await Promise.all(order.map(async (s) => (await page.locator(s).boundingBox())!));
      const [bal, where, recent, coming, trend] = boxes;
      if (width > 770) {
        // Left: balance above recent; right: where, coming, trend.
        expect(where.x).toBeGreaterThan(bal.x + bal.width - 1);
        expect(recent.x).toBe(bal.x);
        expect([where.y < coming.y, coming.y < trend.y, bal.y < recent.y]).toEqual([true, true, true]);
      } else {
        expect(new Set(boxes.map((b) => Math.round(b.x))).size).toBe(1);
        const tops = boxes.map((b) => b.y);
        expect(tops).toEqual([...tops].sort((a, b) => a - b));
        expect(Math.round(bal.width)).toBe(Math.round(trend.width));
      }
      await context.close();
    }
  });

  it("keeps the largest amounts inside a narrow window", async () => {
    const storage = seeded([
      { type: "income", category: "1", amount: 1000000000, date: "2025-03-02", description: "Pay" },
      { type: "expense", category: "7", amount: 999999999.99, date: "2025-03-03" },
      { type: "savings", category: "14", amount: 999999999.99, date: "2025-03-04" },
    ]);
    const { page, context } = await h.open("/", { now, storage, width: 560 });
    await balance(page).waitFor();
    const overflow = await page.evaluate(() => {
      const main = document.querySelector("main")!;
      return { scroll: main.scrollWidth, client: main.clientWidth };
    });
    expect(overflow.scroll).toBe(overflow.client);
    await context.close();
  });

  it("inspects the chart with the keyboard: Home, End, then Tab away", async () => {
    const storage = seeded([
      { type: "income", category: "1", amount: 1000, date: "2025-03-01", description: "Pay" },
      { amount: 200, date: "2025-03-25", description: "Rent", category: "5" },
    ]);
    const { page, context } = await h.open("/", { now, storage });
    const range = page.getByRole("slider", { name: "Inspect day on chart" });
    await range.waitFor();
    expect(await page.locator(".chart-bubble").count()).toBe(0);
    expect(await page.locator(".chart-dot").count()).toBe(1);
    await range.focus();
    await page.keyboard.press("End");
    await expect.poll(() => page.locator(".chart-bubble").textContent()).toBe("Mar 31 · $800.00 forecast");
    await shot(page, "overview-chart-end");
    await page.keyboard.press("Home");
    await expect.poll(() => page.locator(".chart-bubble").textContent()).toBe("Mar 1 · $1,000.00");
    expect(await range.getAttribute("aria-valuetext")).toBe("Mar 1 $1,000.00");
    await page.keyboard.press("Tab");
    await expect.poll(() => page.locator(".chart-bubble").count()).toBe(0);
    // The pointer: the very left edge is day 1, the right edge day 31.
    const box = (await page.locator(".chart-drawing").boundingBox())!;
    await page.mouse.move(box.x + 1, box.y + box.height / 2);
    await expect.poll(() => page.locator(".chart-bubble").textContent()).toBe("Mar 1 · $1,000.00");
    await page.mouse.move(box.x + box.width - 1, box.y + box.height / 2);
    await expect.poll(() => page.locator(".chart-bubble").textContent()).toBe("Mar 31 · $800.00 forecast");
    await page.mouse.down();
    await page.mouse.up();
    expect(await page.locator(".chart-bubble").textContent()).toBe("Mar 31 · $800.00 forecast");
    await page.mouse.move(box.x + box.width / 2, box.y + box.height + 60);
    await expect.poll(() => page.locator(".chart-bubble").count()).toBe(0);
    // The dashed forecast runs from today's point to the month's end.
    expect(await page.locator(".forecast-line").count()).toBe(1);
    expect(await page.locator(".actual-line").getAttribute("d")).toMatch(/^M0 /);
    await page.getByRole("button", { name: "Spending", exact: true }).click();
    expect(await page.locator(".scale-label").allTextContents()).toEqual(["$200", "$133.3", "$66.7", "$0"]);
    await context.close();
  });
});
