// The budget pages against the built page with a fixed clock: transactions
// opened from the overview's tiles, clearing filters, the date range alert and
// bulk deletion in the example; the graph's paging and selection; the budgets'
// figures; the category dialog's messages; pausing, resuming and stopping a
// schedule.
import { describe, expect, it } from "vitest";
import { shot, storageItem, type Page } from "./harness";
import { useHarness } from "./useHarness";
import { buildExampleBudget, emptyBudget, formatMoney, monthSummary, toDocument } from "@core";
import type { BudgetDocument, RecurringTransaction, Transaction } from "@core";
import { limitTotals } from "../src/pages/budgets/budgetFigures";

// 10 March 2025, 10:00 in New York (the harness's time zone).
const now = "2025-03-10T10:00:00-04:00";
const today = "2025-03-10";
const key = "quillmoor.ledger.v1";
const money = (n: number) => formatMoney(n, "en-US", "USD");

const h = useHarness();

function stored(change: Partial<BudgetDocument>): Record<string, string> {
  return { [key]: JSON.stringify(toDocument({ ...emptyBudget(), ...change })) };
}

let seq = 0;
const tx = (over: Partial<Transaction>): Transaction => ({
  id: `t${++seq}`,
  type: "expense",
  category: "7",
  amount: 10,
  description: "",
  date: "2025-03-05",
  isRecurring: false,
  ...over,
});

const dialog = (page: Page) => page.getByRole("dialog");
const toast = (page: Page) => page.getByRole("status");
const count = (page: Page) => page.locator(".count");
const entries = (n: number) => `${n} ${n === 1 ? "entry" : "entries"}`;
const go = (page: Page, path: string) => page.evaluate((p) => (location.hash = `#${p}`), path);

async function openExample(page: Page): Promise<void> {
  await page.locator(".welcome").getByRole("button", { name: "Explore example" }).click();
  await page.locator(".balance-figure").waitFor();
}

describe("transactions page", () => {
  it("opens from the Income tile with its query, clears filters and alerts on a reversed range", async () => {
    const { page, context } = await h.open("/", { now });
    await openExample(page);
    const example = buildExampleBudget(today);
    const income = example.transactions.filter((t) => t.type === "income" && t.date.startsWith("2025-03") && t.date <= today);
    await page.locator(".tile").first().click();
    await expect.poll(() => page.evaluate(() => location.hash)).toBe("#/transactions?type=income&status=posted");
    await expect.poll(() => count(page).textContent()).toBe(entries(income.length));
    expect(await page.getByLabel("Type", { exact: true }).inputValue()).toBe("income");
    const sum = income.reduce((s, t) => s + t.amount, 0);
    expect(await page.locator(".filtered-totals").textContent()).toContain(`Income ${money(sum)}`);
    await shot(page, "transactions-income");

    await page.locator(".count-row").getByRole("button", { name: "Clear filters" }).click();
    await expect.poll(() => page.evaluate(() => location.hash)).toBe("#/transactions");
    const month = example.transactions.filter((t) => t.date.startsWith("2025-03"));
    await expect.poll(() => count(page).textContent()).toBe(entries(month.length));
    expect(await page.locator(".count-row").getByRole("button", { name: "Clear filters" }).count()).toBe(0);

    await page.getByLabel("Period").selectOption("range");
    await page.getByLabel("From").fill("2025-03-09");
    await page.getByLabel("Through").fill("2025-03-01");
    expect(await page.getByRole("alert").textContent()).toBe("End must follow start.");
    expect(await page.locator(".empty strong").textContent()).toBe("No matches");
    await context.close();
  });

  it("deletes every matching entry of the example without touching storage", async () => {
    const { page, context } = await h.open("/", { now });
    const before = await storageItem(page, key);
    await openExample(page);
    await go(page, "/transactions");
    await page.getByLabel("Period").selectOption("all");
    const total = buildExampleBudget(today).transactions.length;
    await expect.poll(() => count(page).textContent()).toBe(entries(total));
    expect(await page.locator(".pager").textContent()).toContain(`1 of ${Math.ceil(total / 30)}`);
    await page.getByRole("button", { name: "Select", exact: true }).click();
    await page.locator(".all-matching input").check();
    expect(await page.locator(".all-matching").textContent()).toContain(`All matching · ${total} selected`);
    await page.locator(".select-bar").getByRole("button", { name: "Delete" }).click();
    expect(await dialog(page).locator("#dialog-title").textContent()).toBe(`Delete ${total} transactions?`);
    await dialog(page).getByRole("button", { name: "Delete selected" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Selected transactions deleted");
    expect(await count(page).textContent()).toBe("0 entries");
    expect(await storageItem(page, key)).toBe(before);
    await context.close();
  });
});

describe("spending graph", () => {
  it("pages seven categories, turns to a selected one and clears on a page turn", async () => {
    const ids = ["5", "6", "7", "8", "9", "10", "11"];
    const transactions = ids.map((category, i) => tx({ category, amount: 70 - i * 10, description: `Spend ${category}` }));
    const { page, context } = await h.open("/graph", { now, storage: stored({ transactions }) });
    await page.locator(".graph-box").waitFor();
    expect(await page.locator(".node").count()).toBe(6);
    expect(await page.locator(".graph-panel .pager").textContent()).toContain("1 / 2");
    const paths = await page.locator(".curves path").evaluateAll((list) => list.map((p) => p.getAttribute("d")));
    expect(paths[0]).toBe("M50 50 Q36 30.16 22 18");
    await shot(page, "graph-first-page");

    // The last breakdown row lives on the second page.
    await page.locator(".breakdown-row").last().click();
    expect(await page.locator(".graph-panel .pager").textContent()).toContain("2 / 2");
    expect(await page.locator(".node").count()).toBe(1);
    expect(await page.locator(".node").getAttribute("aria-pressed")).toBe("true");
    expect(await page.locator(".caption").textContent()).toContain("View 1 transaction");
    expect(await page.locator("#graph-details h2").textContent()).toBe("Shopping · 1");

    await page.getByRole("button", { name: "Previous categories" }).click();
    expect(await page.locator(".centre").getAttribute("aria-pressed")).toBe("true");
    expect(await page.locator("#graph-details h2").textContent()).toBe("All spending · 7");
    await context.close();
  });
});

describe("budgets page", () => {
  it("shows the example's limits and totals", async () => {
    const { page, context } = await h.open("/", { now });
    await openExample(page);
    await go(page, "/budgets");
    await page.locator(".strip").waitFor();
    const summary = monthSummary(buildExampleBudget(today), "2025-03", today);
    const figures = limitTotals(summary.budgets);
    const strip = await page.locator(".strip strong").allTextContents();
    expect(strip).toEqual([money(figures.limit), money(figures.spent), money(Math.abs(figures.remaining))]);
    expect(await page.locator(".limit-line").count()).toBe(summary.budgets.length);
    await shot(page, "budgets-example");
    await page.getByRole("button", { name: "Income" }).click();
    expect(await page.locator(".strip").count()).toBe(0);
    expect(await page.locator(".panel-head h2").textContent()).toBe("Categories");
    await context.close();
  });

  it("shows the category dialog's messages and keeps an untouched colour", async () => {
    const storage = stored({ transactions: [tx({ category: "7" })] });
    const { page, context } = await h.open("/budgets", { now, storage });
    await page.getByRole("button", { name: "Add category" }).click();
    const form = dialog(page);
    const name = form.getByLabel("Category name");
    const save = form.getByRole("button", { name: "Save category" });
    for (const [typed, limit, message] of [
      ["Pets", "12.345", "Use a number with up to two decimal places."],
      ["   ", "", "Name your category."],
      ["food & dining", "", "That category already exists."],
    ]) {
      await name.fill(typed);
      await form.getByLabel("Monthly limit (USD)").fill(limit);
      await save.click();
      expect(await form.getByRole("alert").textContent()).toBe(message);
    }
    await form.getByLabel("Monthly limit (USD)").fill("40");
    await form.getByLabel("Carry unused funds and overspending forward").check();
    expect(await form.getByLabel("Start carrying from").inputValue()).toBe("2025-03");
    await form.getByLabel("Type").selectOption("income");
    expect(await form.getByLabel("Start carrying from").count()).toBe(0);
    await form.getByLabel("Type").selectOption("expense");
    await name.fill("Pets");
    await save.click();
    await expect.poll(() => toast(page).textContent()).toContain("Category added");
    const doc = JSON.parse((await storageItem(page, key)) ?? "{}");
    expect(doc.categories.at(-1)).toMatchObject({ name: "Pets", budgetLimit: 40, rollover: true, rolloverFrom: "2025-03" });

    // A category in use: no type change, no Delete, and its colour kept as stored.
    await page.locator(".limit-line", { hasText: "Food & Dining" }).getByRole("button", { name: "Set limit" }).click();
    expect(await form.getByLabel("Type").isDisabled()).toBe(true);
    expect(await form.textContent()).toContain("Move all linked entries and schedules before deleting or changing type.");
    expect(await form.getByRole("button", { name: "Delete" }).count()).toBe(0);
    await form.getByRole("button", { name: "Save category" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Category updated");
    const after = JSON.parse((await storageItem(page, key)) ?? "{}");
    expect(after.categories.find((c: { id: string }) => c.id === "7").color).toBe("#0B968E");
    await context.close();
  });
});

describe("recurring page", () => {
  it("pauses, resumes and stops a schedule", async () => {
    const rule: RecurringTransaction = {
      id: "r1",
      amount: 1200,
      type: "expense",
      category: "5",
      description: "Rent",
      startDate: "2025-03-20",
      frequency: "monthly",
    };
    const { page, context } = await h.open("/recurring", { now, storage: stored({ recurringTransactions: [rule] }) });
    await page.locator(".schedule-row").waitFor();
    expect(await page.locator(".panel-head .small").first().textContent()).toBe("1 planned entries");
    expect(await page.locator(".schedule-row .date").textContent()).toBe("Mar 20, 2025");
    await shot(page, "recurring-active");
    await page.getByRole("button", { name: "Pause Rent" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Schedule paused");
    expect(await page.locator(".schedule-row .date").textContent()).toBe("Paused");
    expect(await page.locator(".panel-head .small").first().textContent()).toBe("0 planned entries");
    await page.getByRole("button", { name: "Resume Rent" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Schedule resumed. Missed entries were skipped.");
    const resumed = JSON.parse((await storageItem(page, key)) ?? "{}").recurringTransactions[0];
    expect(resumed).toMatchObject({ paused: false, lastGenerated: today });
    await page.getByRole("button", { name: "Stop Rent" }).click();
    expect(await dialog(page).locator(".confirm-text").textContent()).toBe(
      "Remove Rent from future forecasts. Posted transactions will stay in the ledger.",
    );
    await dialog(page).getByRole("button", { name: "Stop schedule" }).click();
    await expect.poll(() => toast(page).textContent()).toContain("Schedule removed");
    expect(await page.locator(".empty strong").textContent()).toBe("Plan a regular payment");
    await context.close();
  });
});
