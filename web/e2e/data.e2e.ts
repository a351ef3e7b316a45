// The Import & export page against the built page: every import kind's
// preview and confirmation, the row-error block, the file size limit, the
// restore and clear confirmations and the exports' downloads.
import { describe, expect, it } from "vitest";
import {
  bridgeCalls,
  releaseCommand,
  scriptCommand,
  shot,
  storageItem,
  waitForCall,
  type Page,
} from "./harness";
import { useHarness } from "./useHarness";
import {
  backupText,
  emptyBudget,
  sha256Hex,
  toDocument,
  writeLedgerCsv,
  writeSchedulesCsv,
  type BudgetDocument,
  type Transaction,
} from "@core";

// 10 March 2025, 10:00 in New York (the harness's time zone).
const now = "2025-03-10T10:00:00-04:00";
const key = "quillmoor.ledger.v1";
const linkKey = "quillmoor.link.v1";

const h = useHarness();

const entry = (id: string, amount: number): Transaction => ({
  id,
  date: "2025-03-02",
  type: "expense",
  amount,
  category: "7",
  description: `Entry ${id}`,
  isRecurring: false,
});

function budgetWith(transactions: Transaction[]): BudgetDocument {
  return { ...emptyBudget(), transactions };
}

const seeded = (document: BudgetDocument): Record<string, string> => ({ [key]: JSON.stringify(toDocument(document)) });

async function choose(page: Page, kind: string, name: string, text: string | Buffer): Promise<void> {
  await page.getByLabel("File type").selectOption(kind);
  await page.locator('input[type="file"]').setInputFiles({
    name,
    mimeType: "text/plain",
    buffer: typeof text === "string" ? Buffer.from(text, "utf8") : text,
  });
}

const previewBlock = (page: Page) => page.locator(".import-preview");
const previewLines = async (page: Page): Promise<string[]> =>
  (await previewBlock(page).locator(":scope > span, :scope > strong").allTextContents()).map((t) => t.replace(/\s+/g, " ").trim());
const problemLine = (page: Page) => page.locator(".page-problem");
const dialog = (page: Page) => page.getByRole("dialog");

async function storedBudget(page: Page): Promise<BudgetDocument> {
  return JSON.parse((await storageItem(page, key)) ?? "null") as BudgetDocument;
}

async function confirmWith(page: Page, button: string, expectedText: string): Promise<void> {
  await previewBlock(page).getByRole("button", { name: button }).click();
  await dialog(page).getByText(expectedText).waitFor();
  await dialog(page).getByRole("button", { name: button }).click();
  await dialog(page).waitFor({ state: "detached" });
}

describe("imports", () => {
  it("appends a transactions CSV: three good rows, two bad ones, then the same file again", async () => {
    const { page, context } = await h.open("/data", { now, storage: seeded(budgetWith([entry("old", 1)])) });
    const csv = [
      "id,date,type,amount,category,description",
      "a,2025-03-01,expense,10,food & dining,Lunch",
      "b,2025-03-02,income,100,Salary,Pay",
      "c,2025-03-03,expense,12.345,Food & Dining,Bad amount",
      "",
      "d,2025-03-04,savings,5,Emergency Fund,Set aside",
      "e,2025-13-01,expense,5,Food & Dining,Bad date",
    ].join("\n");
    await choose(page, "transactions", "rows.csv", csv);
    await previewBlock(page).waitFor();
    expect(await previewLines(page)).toEqual([
      "rows.csv",
      "3 rows · 0 duplicate IDs · 0 due now",
      "Resulting ledger including future entries",
      "4 entries · 0 schedules · 17 categories",
      "USD · Income 100.00 · Spent 11.00 · Set aside 5.00",
    ]);
    const errors = page.locator(".row-errors");
    expect((await errors.locator("span").allTextContents()).map((t) => t.trim())).toEqual([
      "2 invalid rows will be skipped.",
      "Row 4 \u2014 Use a number with up to two decimal places.",
      "Row 6 \u2014 date \u2014 Use a valid date between 1900 and 2199.",
    ]);
    await shot(page, "data-transactions-preview");
    await confirmWith(page, "Import rows", "Add 3 valid rows. 0 existing IDs and 2 invalid rows will be skipped.");
    await page.getByRole("status").getByText("Import complete").waitFor();
    expect((await storedBudget(page)).transactions.map((t) => t.id)).toEqual(["old", "a", "b", "d"]);
    expect(await previewBlock(page).count()).toBe(0);

    // The same file again: only duplicates, so nothing to import.
    await choose(page, "transactions", "rows.csv", csv);
    await previewBlock(page).waitFor();
    expect((await previewLines(page))[1]).toBe("0 rows · 3 duplicate IDs · 0 due now");
    expect(await previewBlock(page).getByRole("button", { name: "Import rows" }).isDisabled()).toBe(true);

    // Changing the kind drops the preview and the row errors.
    await page.getByLabel("File type").selectOption("rules");
    expect(await previewBlock(page).count()).toBe(0);
    expect(await errors.count()).toBe(0);
    await context.close();
  });

  it("lists the first eight of twelve row errors beside the no-entries problem", async () => {
    const { page, context } = await h.open("/data", { now });
    const bad = Array.from({ length: 12 }, (_, i) => `x${i},2025-03-01,expense,0`);
    await choose(page, "transactions", "bad.csv", ["id,date,type,amount", ...bad].join("\r\n"));
    await problemLine(page).getByText("No valid entries found. Check the column headings and row errors.").waitFor();
    const lines = await page.locator(".row-errors span").allTextContents();
    expect(lines).toHaveLength(9);
    expect(lines[0]!.trim()).toBe("12 invalid rows will be skipped.");
    expect(lines[8]).toBe("Row 9 \u2014 Enter an amount between 0.01 and 1,000,000,000.");
    expect(await previewBlock(page).count()).toBe(0);
    await context.close();
  });

  it("appends schedules and posts their due entries in the preview", async () => {
    const { page, context } = await h.open("/data", { now });
    const csv = writeSchedulesCsv([
      { id: "r1", type: "expense", amount: 900, category: "Housing", description: "Rent", frequency: "monthly", startDate: "2025-01-01" },
    ]);
    await choose(page, "rules", "schedules.csv", csv);
    await previewBlock(page).waitFor();
    expect((await previewLines(page)).slice(1, 4)).toEqual([
      "1 rows · 0 duplicate IDs · 3 due now",
      "Resulting ledger including future entries",
      "3 entries · 1 schedules · 17 categories",
    ]);
    await confirmWith(page, "Import rows", "Add 1 valid rows. 0 existing IDs and 0 invalid rows will be skipped.");
    const stored = await storedBudget(page);
    expect(stored.recurringTransactions[0]).toMatchObject({ id: "r1", category: "5", lastGenerated: "2025-03-01" });
    expect(stored.transactions).toHaveLength(3);
    await context.close();
  });

  it("appends a household tab with review rows left out and counted", async () => {
    const { page, context } = await h.open("/data", { now });
    const csv = [
      "Date,Merchant,Currency,Signed Amount,Treatment,Budget Category,Row Key",
      "3/5/2025,Grocer,USD,42.10,spending,Groceries,k1",
      "3/6/2025,Grocer,USD,-2,spending,Groceries,k2",
      "3/6/2025,Shop,USD,9,review,Shopping,k3",
      "3/6/2025,Shop,USD,9,excluded,Shopping,k4",
      "3/6/2025,Shop,EUR,9,spending,Shopping,k5",
    ].join("\r\n");
    await choose(page, "household", "tab.csv", csv);
    await previewBlock(page).waitFor();
    expect(await previewLines(page)).toEqual([
      "tab.csv",
      "2 rows · 0 duplicate IDs · 0 due now",
      "2 unposted or unclassified rows left out",
      "Resulting ledger including future entries",
      "2 entries · 0 schedules · 18 categories",
      "USD · Income 0.00 · Spent 40.10 · Set aside 0.00",
    ]);
    expect(await page.locator(".row-errors .row-error").allTextContents()).toEqual([
      "Row 6 \u2014 Check the currency. This budget uses USD.",
    ]);
    await confirmWith(
      page,
      "Import rows",
      "Add 2 valid rows. 0 existing IDs and 1 invalid rows will be skipped. 2 unposted rows left out.",
    );
    const stored = await storedBudget(page);
    expect(stored.transactions.map((t) => t.id.slice(0, 7))).toEqual(["import-", "import-"]);
    expect(stored.categories.at(-1)).toMatchObject({ name: "Groceries", type: "expense" });
    await context.close();
  });

  it("restores a JSON backup after the confirmation, and a full budget CSV the same way", async () => {
    const { page, context } = await h.open("/data", { now, storage: seeded(budgetWith([entry("old", 1)])) });
    const backup: BudgetDocument = {
      ...budgetWith([entry("n1", 2), entry("n2", 3)]),
      settings: { currency: "EUR", startOfWeek: 1, defaultCategories: false },
    };
    await choose(page, "json", "quillmoor-2025-03-01.json", `\uFEFF${backupText(backup)}`);
    await previewBlock(page).waitFor();
    expect((await previewLines(page)).slice(0, 2)).toEqual(["quillmoor-2025-03-01.json", "2 rows · 0 duplicate IDs · 0 due now"]);
    await previewBlock(page).getByRole("button", { name: "Restore backup" }).click();
    await dialog(page).getByText("This replaces all transactions, categories and schedules on this device.", { exact: false }).waitFor();
    await dialog(page).getByRole("button", { name: "Cancel" }).click();
    expect((await storedBudget(page)).transactions.map((t) => t.id)).toEqual(["old"]);
    await confirmWith(page, "Restore backup", "This disconnects any linked file.");
    await page.getByRole("status").getByText("Backup restored").waitFor();
    const restored = await storedBudget(page);
    expect(restored.transactions.map((t) => t.id)).toEqual(["n1", "n2"]);
    expect(restored.settings).toEqual({ currency: "EUR", startOfWeek: 1, defaultCategories: false });

    await choose(page, "ledger", "Quillmoor.csv", writeLedgerCsv(budgetWith([entry("l1", 4)])));
    await previewBlock(page).waitFor();
    await confirmWith(page, "Restore backup", "Save a backup of the current budget first.");
    expect((await storedBudget(page)).transactions.map((t) => t.id)).toEqual(["l1"]);
    await context.close();
  });

  it("refuses a file over 15 MB for every kind before reading it, and shows the readers' refusals", async () => {
    const { page, context } = await h.open("/data", { now });
    const big = Buffer.alloc(15 * 1024 * 1024 + 1, 0x20);
    for (const kind of ["json", "household"]) {
      await choose(page, kind, "big.csv", big);
      await problemLine(page).getByText("Choose a backup smaller than 15 MB.").waitFor();
    }
    await choose(page, "json", "broken.json", '{"transactions": [], "categories": [{"id": "1", "name": "A", "type": "income"}, {"id": "1", "name": "B", "type": "income"}]}');
    await problemLine(page).getByText("Two categories have the same ID. Resolve that in the backup first.").waitFor();
    await choose(page, "household", "plain.csv", "a,b\n1,2");
    await problemLine(page).getByText("Choose the transaction tab with Date, Merchant and Currency columns.").waitFor();
    expect(await storageItem(page, key)).toBeNull();
    await context.close();
  });

  it("drops a waiting preview when the budget changes meanwhile", async () => {
    const { page, context } = await h.open("/data", { now });
    await choose(page, "transactions", "rows.csv", "date,type,amount\n2025-03-01,expense,5");
    await previewBlock(page).waitFor();
    // A transaction added through the entry form (Ctrl+Shift+N) while the preview waits.
    await page.keyboard.press("Control+Shift+N");
    await dialog(page).getByLabel("Amount (USD)").fill("3");
    await dialog(page).getByRole("button", { name: "Save transaction" }).click();
    await previewBlock(page).waitFor({ state: "detached" });
    await context.close();
  });
});

describe("restoring or clearing over a linked CSV", () => {
  // The desktop shell's ledger commands answer from a file that holds the
  // seeded budget; the stored link says the two are in step. Forgetting the
  // link is held, so the test sees what the page does while it waits.
  async function openLinked(): Promise<{ page: Page; file: { name: string; text: string }; close(): Promise<void> }> {
    const start = toDocument(budgetWith([entry("old", 1)]));
    const text = writeLedgerCsv(start);
    const hash = await sha256Hex(text);
    const { page, context } = await h.open("/data", {
      now,
      installClock: true,
      storage: { ...seeded(start), [linkKey]: JSON.stringify({ name: "Budget.csv", base: hash, local: hash }) },
      bridge: { commands: { ledger_read: { ok: { name: "Budget.csv", text } }, ledger_forget: { hold: true } } },
    });
    await page.getByText("Up to date with the file on this device.", { exact: false }).waitFor();
    return { page, file: { name: "Budget.csv", text }, close: () => context.close() };
  }

  const backup = budgetWith([entry("n1", 2), entry("n2", 3)]);
  const restore = async (page: Page) => {
    await choose(page, "json", "quillmoor-2025-03-01.json", backupText(backup));
    await previewBlock(page).getByRole("button", { name: "Restore backup" }).click();
    await dialog(page).getByRole("button", { name: "Restore backup" }).click();
  };
  const restored = { toast: "Backup restored", ids: ["n1", "n2"], counts: "2 transactions, 0 schedules and 17 categories." };
  it.each([
    { flow: "restoring a JSON backup", confirm: restore, checking: false, ...restored },
    {
      flow: "clearing all data",
      confirm: async (page: Page) => {
        await page.getByRole("button", { name: "Clear ledger and schedules" }).click();
        await dialog(page).getByRole("button", { name: "Clear ledger" }).click();
      },
      checking: false,
      toast: "Transactions and schedules cleared",
      ids: [],
      counts: "0 transactions, 0 schedules and 17 categories.",
    },
    // A check that read the file before the disconnect would find the two in
    // step and store the link again, were it not ended by the disconnect.
    { flow: "restoring while a check waits for the file", confirm: restore, checking: true, ...restored },
  ])("$flow waits for the disconnect, then commits; the file never receives the new budget", async ({ confirm, checking, toast, ids, counts }) => {
    const { page, file, close } = await openLinked();
    if (checking) {
      await scriptCommand(page, "ledger_read", { ok: file, hold: true });
      await page.getByRole("button", { name: "Check file" }).click();
      await page.getByText("Checking both copies…", { exact: false }).waitFor();
    }
    await confirm(page);
    await waitForCall(page, "ledger_forget");
    if (checking) await releaseCommand(page, "ledger_read");
    // The link is gone at once, but nothing is committed while the forget runs.
    expect(await storageItem(page, linkKey)).toBeNull();
    expect((await storedBudget(page)).transactions.map((t) => t.id)).toEqual(["old"]);
    expect(await dialog(page).isVisible()).toBe(true);

    await releaseCommand(page, "ledger_forget");
    await page.getByRole("status").getByText(toast).waitFor();
    expect((await storedBudget(page)).transactions.map((t) => t.id)).toEqual(ids);
    await page.getByText(counts, { exact: false }).waitFor();
    await page.getByRole("button", { name: "Create linked CSV" }).waitFor();
    expect(await page.getByRole("button", { name: "Disconnect file" }).count()).toBe(0);
    expect(await page.locator(".ledger-alert").count()).toBe(0);

    // Past the delayed check, a tick and a focus: the page leaves the file alone.
    await page.clock.runFor(16_000);
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.clock.runFor(1_000);
    const ledgerCalls = (await bridgeCalls(page)).map((c) => c.cmd).filter((cmd) => cmd.startsWith("ledger_"));
    expect(ledgerCalls.slice(ledgerCalls.indexOf("ledger_forget"))).toEqual(["ledger_forget"]);
    expect(ledgerCalls).not.toContain("ledger_write");
    await close();
  });
});

describe("exports and clearing", () => {
  it("downloads the backup and both CSV files under their names, the example table too", async () => {
    const rule = { id: "r1", type: "expense" as const, amount: 5, category: "7", description: "Club", frequency: "monthly" as const, startDate: "2025-03-01", lastGenerated: "2025-03-01" };
    const document: BudgetDocument = { ...budgetWith([entry("t1", 5)]), recurringTransactions: [rule] };
    const { page, context } = await h.open("/data", { now, storage: seeded(document) });
    await page.getByText("1 transactions, 1 schedules and 17 categories.", { exact: false }).waitFor();
    const download = async (click: () => Promise<void>): Promise<[string, string]> => {
      const [file] = await Promise.all([page.waitForEvent("download"), click()]);
      const stream = await file.createReadStream();
      const chunks: Buffer[] = [];
      for await (const chunk of stream) chunks.push(chunk as Buffer);
      return [file.suggestedFilename(), Buffer.concat(chunks).toString("utf8")];
    };
    const [backupName, backup] = await download(() => page.getByRole("button", { name: "Save JSON backup" }).click());
    expect(backupName).toBe("quillmoor-2025-03-10.json");
    expect(JSON.parse(backup)).toEqual(toDocument(document));
    const [csvName, csv] = await download(() => page.getByRole("button", { name: "Transactions CSV" }).click());
    expect(csvName).toBe("transactions-2025-03-10.csv");
    expect(csv.split("\r\n")[1]).toContain("t1,2025-03-02,expense,5,Food & Dining,Entry t1");
    const [rulesName, rules] = await download(() => page.getByRole("button", { name: "Schedules CSV" }).click());
    expect(rulesName).toBe("schedules.csv");
    expect(rules.split("\r\n")[1]).toBe("r1,expense,5,Food & Dining,Club,monthly,2025-03-01,,2025-03-01,none,false,,[],[],");
    await page.getByLabel("File type").selectOption("transactions");
    const [exampleName, example] = await download(() => page.getByRole("button", { name: "Save example CSV" }).click());
    expect([exampleName, example]).toEqual(["template.csv", "date,type,amount,category,description,tags\n2025-03-10,expense,12.75,Food & Dining,Lunch,work"]);
    await context.close();
  });

  it("clears transactions and schedules after the confirmation, keeping categories", async () => {
    const { page, context } = await h.open("/data", { now, storage: seeded(budgetWith([entry("t1", 5)])) });
    await page.getByRole("button", { name: "Clear ledger and schedules" }).click();
    await dialog(page).getByText("Any linked CSV will be disconnected and preserved.", { exact: false }).waitFor();
    await dialog(page).getByRole("button", { name: "Clear ledger" }).click();
    await page.getByRole("status").getByText("Transactions and schedules cleared").waitFor();
    const stored = await storedBudget(page);
    expect([stored.transactions.length, stored.categories.length]).toEqual([0, 17]);
    expect(await page.getByRole("button", { name: "Clear ledger and schedules" }).isDisabled()).toBe(true);
    await context.close();
  });

  it("for the example budget offers only the switch back, no clearing, and exports the example", async () => {
    const { page, context } = await h.open("/data", { now, query: "open=example" });
    await page.getByRole("button", { name: "Switch to my budget" }).waitFor();
    expect(await page.getByLabel("File type").count()).toBe(0);
    expect(await page.getByRole("button", { name: "Clear ledger and schedules" }).count()).toBe(0);
    const [file] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Save JSON backup" }).click()]);
    expect(file.suggestedFilename()).toBe("quillmoor-2025-03-10.json");
    await page.getByRole("button", { name: "Switch to my budget" }).click();
    await page.getByLabel("File type").waitFor();
    await context.close();
  });
});

describe("layout", () => {
  it("keeps its wide first panel and a full-width dividing rule after the Settings and Help pages were shown", async () => {
    const { page, context } = await h.open("/settings", { now, bridge: { commands: {} } });
    await page.waitForSelector(".page-settings");
    await page.evaluate(() => (location.hash = "#/help"));
    await page.waitForSelector(".page-helpsupport");
    await page.evaluate(() => (location.hash = "#/data"));
    await page.getByRole("heading", { name: "Automatic backup" }).waitFor();
    const [first, second] = await page
      .locator(".page-data .data-columns > section")
      .evaluateAll((panels) => panels.map((p) => p.getBoundingClientRect().width));
    expect(first! / second!).toBeGreaterThan(1.5);
    const rule = await page.locator(".page-data hr").evaluate((hr) => hr.getBoundingClientRect().width);
    expect(rule).toBeGreaterThan(first! / 2);
    await shot(page, "data-after-settings");
    await context.close();
  });
});
