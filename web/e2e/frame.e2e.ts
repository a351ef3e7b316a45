import { describe, expect, it } from "vitest";
import { emitShellEvent, frameReady, shot, storageItem, type Page } from "./harness";
import { useHarness } from "./useHarness";
import { emptyBudget, toDocument } from "@core";

const now = "2025-03-05T10:00:00-05:00";
const h = useHarness();

async function heading(page: Page): Promise<string> {
  return (await page.locator("main h1").first().textContent())?.trim() ?? "";
}

async function path(page: Page): Promise<string> {
  return page.evaluate(() => location.hash.slice(1));
}

describe("routes", () => {
  it("shows each page with its heading, title and month control", async () => {
    const { page, context } = await h.open("/", { now });
    await page.waitForSelector(".shell");
    const table: Array<[string, string, boolean]> = [
      ["/", "Overview", true],
      ["/transactions", "Transactions", true],
      ["/receipts", "Receipts", false],
      ["/budgets", "Budgets", true],
      ["/recurring", "Recurring", false],
      ["/graph", "Spending graph", true],
      ["/insights", "Spending graph", true],
      ["/connect", "Personal AI", true],
      ["/data", "Import & export", false],
      ["/settings", "Settings", false],
      ["/help", "Help", false],
    ];
    for (const [route, name, month] of table) {
      await page.evaluate((r) => (location.hash = r), route);
      await page.waitForFunction((n) => document.title === `${n} · Quillmoor`, name);
      expect(await heading(page)).toBe(name);
      expect(await path(page)).toBe(route);
      expect(await page.locator(".month-control").count(), route).toBe(month ? 1 : 0);
    }
    await context.close();
  });

  it("opens the alias directly and sends unknown paths to the overview", async () => {
    const alias = await h.open("/insights", { now });
    await alias.page.waitForFunction(() => document.title === "Spending graph · Quillmoor");
    expect(await path(alias.page)).toBe("/insights");
    expect(await alias.page.locator(".nav-link.active").textContent()).toContain("Spending graph");
    await alias.context.close();

    const lost = await h.open("/nowhere/at/all", { now });
    await lost.page.waitForFunction(() => document.title === "Overview · Quillmoor");
    expect(await path(lost.page)).toBe("/");
    expect(await heading(lost.page)).toBe("Overview");
    await lost.context.close();
  });

  it("closes a dialog and scrolls the work area to the top on navigation", async () => {
    const { page, context } = await h.open("/data", { now, height: 400 });
    await page.waitForSelector(".shell");
    await page.evaluate(() => {
      const filler = document.createElement("div");
      filler.style.height = "3000px";
      document.querySelector(".content")!.append(filler);
      document.querySelector("main")!.scrollTop = 1500;
    });
    await page.keyboard.press("Control+k");
    await page.waitForSelector("dialog[open]");
    await page.evaluate(() => (location.hash = "/help"));
    await page.waitForFunction(() => document.title === "Help · Quillmoor");
    expect(await page.locator("dialog").count()).toBe(0);
    expect(await page.evaluate(() => [document.querySelector("main")!.scrollTop, window.scrollY])).toEqual([0, 0]);
    await context.close();
  });
});

describe("month control", () => {
  it("steps, returns to this month and stays inside 1900-01 to 2199-12", async () => {
    const { page, context } = await h.open("/", { now });
    const label = page.locator(".month-name");
    const thisMonth = page.getByRole("button", { name: "This month" });
    await expect.poll(() => label.textContent()).toBe("March 2025");
    expect(await thisMonth.count()).toBe(0);
    await page.getByRole("button", { name: "Next month" }).click();
    expect(await label.textContent()).toBe("April 2025");
    await thisMonth.click();
    expect(await label.textContent()).toBe("March 2025");
    expect(await thisMonth.count()).toBe(0);

    const input = page.getByLabel("Budget month");
    await input.fill("1900-01");
    expect(await label.textContent()).toBe("January 1900");
    await page.getByRole("button", { name: "Previous month" }).click();
    expect(await label.textContent()).toBe("January 1900");
    await input.fill("2199-12");
    await page.getByRole("button", { name: "Next month" }).click();
    expect(await label.textContent()).toBe("December 2199");
    await input.fill("");
    expect(await label.textContent()).toBe("December 2199");
    await context.close();
  });
});

describe("shortcuts and dialogs", () => {
  it("opens search with Ctrl+K (with or without Shift) and a form with Ctrl+Shift+N, none while a dialog is open", async () => {
    const { page, context } = await h.open("/", { now });
    await page.waitForSelector(".shell");
    const title = page.locator("#dialog-title");

    await page.keyboard.press("Control+Shift+K");
    expect(await title.textContent()).toBe("Find a transaction");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Search all months");
    await page.keyboard.press("Control+Shift+N");
    expect(await title.textContent()).toBe("Find a transaction");
    await page.keyboard.press("Escape");
    expect(await page.locator("dialog").count()).toBe(0);

    await page.keyboard.press("Control+n");
    expect(await page.locator("dialog").count()).toBe(0);
    await page.keyboard.press("Control+Shift+N");
    expect(await title.textContent()).toBe("Add transaction");
    await page.keyboard.press("Control+k");
    expect(await title.textContent()).toBe("Add transaction");
    await context.close();
  });

  it("makes the page inert behind a dialog, and closes it on a click outside", async () => {
    const { page, context } = await h.open("/", { now });
    await page.getByRole("button", { name: "Search transactions" }).click();
    await page.waitForSelector("dialog[open]");
    for (let i = 0; i < 6; i++) {
      await page.keyboard.press("Tab");
      // Focus stays in the dialog (or leaves the page); nothing behind it takes it.
      expect(
        await page.evaluate(() => {
          const el = document.activeElement;
          return !el || el === document.body || !!el.closest("dialog");
        }),
      ).toBe(true);
    }
    await page.mouse.click(5, 880);
    expect(await page.locator("dialog").count()).toBe(0);
    await context.close();
  });

  it("moves focus to the work area with the skip link without touching the address", async () => {
    const { page, context } = await h.open("/transactions", { now });
    await page.waitForSelector(".shell");
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Skip to budget");
    await page.keyboard.press("Enter");
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("content");
    expect(await path(page)).toBe("/transactions");
    await context.close();
  });
});

describe("search dialog", () => {
  const budget = emptyBudget();
  const expense = budget.categories.find((c) => c.type === "expense")!;
  function seeded(): string {
    const t = (id: string, date: string, amount: number, category: string, description: string, tags?: string[]) => ({
      id,
      amount,
      type: "expense" as const,
      category,
      description,
      date,
      ...(tags ? { tags } : {}),
      isRecurring: false,
    });
    budget.transactions = [
      t("a", "2024-11-02", 12.5, expense.id, "Corner shop"),
      t("b", "2025-03-01", 3, expense.id, "", ["commute"]),
      t("c", "2025-02-10", 40, expense.id, "Bus pass", ["commute"]),
    ];
    return JSON.stringify(toDocument(budget));
  }

  it("finds entries of every month by text, tag and amount and opens the one pressed", async () => {
    const { page, context } = await h.open("/", { now, storage: { "quillmoor.ledger.v1": seeded() } });
    await frameReady(page);
    await page.getByRole("button", { name: "Search transactions" }).click();
    const rows = page.locator(".search-row");
    await expect.poll(() => rows.count()).toBe(3);
    expect(await page.locator(".transaction-search .small").textContent()).toBe("Recent transactions · up to 40 entries");
    // Newest first; an entry without a description is listed under its category.
    expect(await rows.first().locator("strong").first().textContent()).toBe(expense.name);
    expect(await rows.first().locator("small").textContent()).toBe(`Mar 1, 2025 · ${expense.name}`);

    const field = page.getByLabel("Search all months");
    await field.fill("COMMUTE");
    await expect.poll(() => rows.count()).toBe(2);
    expect(await page.locator(".transaction-search .small").textContent()).toBe("Matches across all months · up to 40 entries");
    await field.fill("12.50");
    await expect.poll(() => page.getByText("No matching transactions.").count()).toBe(1);
    await field.fill("12.5");
    await expect.poll(() => rows.count()).toBe(1);
    expect(await rows.first().textContent()).toContain("Corner shop");
    expect(await rows.first().textContent()).toContain("$12.50");
    await rows.first().click();
    await expect.poll(() => page.locator("#dialog-title").textContent()).toBe("Edit transaction");
    await context.close();
  });
});

describe("navigation dialog", () => {
  it("closes the switcher alone on Escape, the dialog on a second Escape, and on choosing a page", async () => {
    const { page, context } = await h.open("/", { now, width: 700 });
    await page.getByRole("button", { name: "Open navigation" }).click();
    const dialog = page.locator("dialog.menu-dialog");
    await dialog.waitFor();
    const switcher = dialog.locator(".switcher-button");
    await switcher.click();
    expect(await switcher.getAttribute("aria-expanded")).toBe("true");
    await page.keyboard.press("Escape");
    expect(await switcher.getAttribute("aria-expanded")).toBe("false");
    expect(await dialog.count()).toBe(1);
    await page.keyboard.press("Escape");
    expect(await dialog.count()).toBe(0);

    await page.getByRole("button", { name: "Open navigation" }).click();
    await shot(page, "navigation-dialog-700");
    await dialog.getByRole("link", { name: "Settings" }).click();
    await page.waitForFunction(() => document.title === "Settings · Quillmoor");
    expect(await dialog.count()).toBe(0);
    await context.close();
  });

  it("switches to the example budget and back from the sidebar's switcher", async () => {
    const { page, context } = await h.open("/", { now });
    const nav = page.locator("aside .navigation");
    const indicator = page.locator(".storage-indicator");
    await nav.locator(".switcher-button").click();
    await nav.getByRole("button", { name: "Example budget", exact: true }).click();
    await expect.poll(() => indicator.textContent()).toContain("Example");
    expect(await nav.locator(".switcher-popup").count()).toBe(0);
    expect(await nav.locator(".switcher-button").textContent()).toContain("Temporary · USD");
    await nav.getByRole("button", { name: "Exit example" }).click();
    await expect.poll(() => indicator.textContent()).toContain("Local only");
    expect(await nav.getByRole("button", { name: "Exit example" }).count()).toBe(0);
    await context.close();
  });

  it("keeps the switcher open while tabbing inside it and closes it when focus leaves", async () => {
    const { page, context } = await h.open("/", { now });
    const nav = page.locator("aside .navigation");
    await nav.locator(".switcher-button").click();
    await nav.getByRole("button", { name: "Personal budget", exact: true }).focus();
    await page.keyboard.press("Tab");
    expect(await nav.locator(".switcher-popup").count()).toBe(1);
    await page.keyboard.press("Tab");
    expect(await nav.locator(".switcher-popup").count()).toBe(0);
    await context.close();
  });
});

describe("storage", () => {
  it("blocks a second window after the first one changes the budget, keeping the first's text", async () => {
    const context = await h.newContext({ now });
    const first = await h.open("/", { context });
    const second = await h.open("/", { context });
    await second.page.waitForSelector(".shell");
    const text = JSON.stringify({
      version: 1,
      transactions: [],
      recurringTransactions: [],
      categories: [],
      settings: { currency: "EUR", startOfWeek: 0, defaultCategories: true },
    });
    await first.page.evaluate((t) => localStorage.setItem("quillmoor.ledger.v1", t), text);
    await second.page.getByText("This budget changed in another window. Reload before editing.").waitFor();
    expect(await second.page.locator(".storage-indicator").textContent()).toContain("Check storage");
    expect(await storageItem(second.page, "quillmoor.ledger.v1")).toBe(text);
    await context.close();
  });

  it("offers the unreadable stored text as the recovery download", async () => {
    const { page, context } = await h.open("/", { now, storage: { "quillmoor.ledger.v1": "{not json" } });
    await page.getByText("Could not open the saved budget. Nothing was overwritten. Download the original file for recovery.").waitFor();
    expect(await page.locator(".storage-indicator").textContent()).toContain("Check storage");
    await shot(page, "storage-problem");
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Download original" }).click()]);
    expect(download.suggestedFilename()).toBe("quillmoor-recovery.json");
    const stream = await download.createReadStream();
    const chunks: Buffer[] = [];
    for await (const c of stream) chunks.push(c as Buffer);
    expect(Buffer.concat(chunks).toString("utf8")).toBe("{not json");
    expect(await storageItem(page, "quillmoor.ledger.v1")).toBe("{not json");
    await context.close();
  });
});

describe("layout", () => {
  const widths: Array<[number, Record<string, boolean>]> = [
    [1000, { ".sidebar": true, ".sidebar-toggle": true, ".nav-button": false, ".key-hint": true, ".storage-indicator": true, ".add-rest": true }],
    [900, { ".sidebar": false, ".sidebar-toggle": false, ".nav-button": true, ".key-hint": false, ".storage-indicator": true, ".search-trigger-text": true }],
    [800, { ".sidebar": false, ".storage-indicator": true, ".search-trigger-text": true }],
    [700, { ".sidebar": false, ".storage-indicator": false, ".search-trigger-text": false, ".add-rest": true }],
    [560, { ".sidebar": false, ".storage-indicator": false, ".add-rest": false }],
  ];
  for (const [width, shown] of widths) {
    it(`lays out the frame at ${width} pixels`, async () => {
      const { page, context } = await h.open("/", { now, width, height: 760 });
      await page.waitForSelector(".shell");
      for (const [selector, visible] of Object.entries(shown)) {
        expect(await page.locator(selector).first().isVisible(), `${selector} at ${width}`).toBe(visible);
      }
      // Labels in the fixed-width sidebar and the shrinking search trigger
      // stay on one line each instead of wrapping out of their boxes.
      const lines = await page.evaluate(() =>
        [".switcher-text strong", ".switcher-text small", ".search-trigger-text"].map((selector) => {
          const el = document.querySelector(selector);
          if (!el || !(el as HTMLElement).offsetParent) return [selector, 1] as const;
          const range = document.createRange();
          range.selectNodeContents(el);
          const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
          return [selector, tops.size] as const;
        }),
      );
      for (const [selector, count] of lines) expect(count, `${selector} lines at ${width}`).toBe(1);
      const toolbar = await page.locator(".toolbar").boundingBox();
      expect(toolbar?.height).toBe(width <= 600 ? 53 : 58);
      expect((await page.locator(".brand-icon").boundingBox())?.width).toBe(width <= 600 ? 26 : 29);
      if (width > 920) expect((await page.locator(".sidebar").boundingBox())?.width).toBe(201);
      await shot(page, `frame-${width}`);
      await context.close();
    });
  }

  it("hides the sidebar with the toggle on wide windows", async () => {
    const { page, context } = await h.open("/", { now });
    const toggle = page.getByRole("button", { name: "Toggle sidebar" });
    expect(await toggle.getAttribute("aria-expanded")).toBe("true");
    expect((await page.locator(".sidebar").boundingBox())?.width).toBe(222);
    await toggle.click();
    expect(await toggle.getAttribute("aria-expanded")).toBe("false");
    expect(await page.locator(".sidebar").isVisible()).toBe(false);
    const main = await page.locator("main").boundingBox();
    expect(main?.x).toBe(0);
    await context.close();
  });
});

describe("appearance", () => {
  it("follows the device's dark setting and stores the defaults", async () => {
    const { page, context } = await h.open("/", { now, colorScheme: "dark" });
    await page.waitForSelector(".shell");
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("obsidian");
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor)).toBe("rgb(20, 23, 29)");
    expect(await storageItem(page, "quillmoor.mode")).toBe("system");
    expect(await storageItem(page, "quillmoor.palette")).toBe("macos-system");
    expect(await storageItem(page, "quillmoor.chrome")).toBe("native-glass");
    await shot(page, "frame-dark");
    await page.emulateMedia({ colorScheme: "light" });
    await page.waitForFunction(() => document.documentElement.dataset.theme === "light");
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor)).toBe("rgb(236, 238, 242)");
    await context.close();
  });

  it("uses the palette's fixed action colour in light mode only", async () => {
    const action = (page: Page) =>
      page.evaluate(() => {
        const probe = document.createElement("div");
        probe.style.color = "var(--action)";
        document.body.append(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      });
    const light = await h.open("/", { now, storage: { "quillmoor.palette": "solarized", "quillmoor.mode": "light" } });
    await light.page.waitForSelector(".shell");
    expect(await action(light.page)).toBe("rgb(0, 100, 94)");
    await light.context.close();
    const dark = await h.open("/", { now, storage: { "quillmoor.palette": "solarized", "quillmoor.mode": "obsidian" } });
    await dark.page.waitForSelector(".shell");
    expect(await action(dark.page)).not.toBe("rgb(0, 100, 94)");
    await shot(dark.page, "frame-solarized-dark");
    await dark.context.close();
  });
});

describe("motion and fonts", () => {
  it("turns transitions off when the device asks for reduced motion", async () => {
    const duration = (page: Page) => page.evaluate(() => getComputedStyle(document.querySelector(".add-button")!).transitionDuration);
    const calm = await h.open("/", { now, reducedMotion: "reduce" });
    await calm.page.waitForSelector(".shell");
    expect(await duration(calm.page)).toMatch(/^0s/);
    await calm.context.close();
    const lively = await h.open("/", { now, reducedMotion: "no-preference" });
    await lively.page.waitForSelector(".shell");
    expect(await duration(lively.page)).not.toMatch(/^0s(, 0s)*$/);
    await lively.context.close();
  });

  it("loads the bundled Geist faces for the squared window style", async () => {
    const { page, context } = await h.open("/", { now, storage: { "quillmoor.chrome": "squared" } });
    await page.waitForSelector(".shell");
    const loaded = await page.evaluate(async () => {
      await document.fonts.ready;
      await Promise.all([document.fonts.load('14px "Geist"'), document.fonts.load('14px "Geist Mono"')]);
      return [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, "")).sort();
    });
    expect(loaded).toEqual(["Geist", "Geist Mono"]);
    await shot(page, "frame-squared");
    await context.close();
  });
});

describe("menu bridge", () => {
  it("navigates and opens the entry form from menu events, and ignores them while a dialog is open", async () => {
    const { page, context } = await h.open("/", { now, bridge: {} });
    await page.waitForSelector(".shell");
    const cases: Array<[string, string]> = [
      ["menu-about", "Help"],
      ["menu-export", "Import & export"],
      ["menu-import", "Import & export"],
      ["menu-manage-categories", "Budgets"],
      ["menu-preferences", "Settings"],
      ["menu-navigate-insights", "Spending graph"],
    ];
    for (const [id, name] of cases) {
      await emitShellEvent(page, "menu-event", id);
      await page.waitForFunction((n) => document.title === `${n} · Quillmoor`, name);
    }
    expect(await path(page)).toBe("/graph");

    const pressedType = () => page.locator('dialog [aria-label="Transaction type"] [aria-pressed="true"]').textContent();
    for (const id of ["menu-new-transaction", "menu-add-expense"]) {
      await emitShellEvent(page, "menu-event", id);
      await page.waitForSelector("dialog[open]");
      expect(await page.locator("#dialog-title").textContent()).toBe("Add transaction");
      expect((await pressedType())?.trim(), id).toBe("Expense");
      await page.keyboard.press("Escape");
      await page.locator("dialog").waitFor({ state: "detached" });
    }
    await emitShellEvent(page, "menu-event", "menu-unknown-item");
    await emitShellEvent(page, "menu-event", "menu-add-income");
    await page.waitForSelector("dialog[open]");
    expect(await page.locator("#dialog-title").textContent()).toBe("Add transaction");
    expect((await pressedType())?.trim()).toBe("Income");
    await emitShellEvent(page, "menu-event", "menu-navigate-transactions");
    await page.waitForTimeout(100);
    expect(await path(page)).toBe("/graph");
    expect(await page.locator("dialog[open]").count()).toBe(1);

    expect(await page.evaluate(async () => (await navigator.serviceWorker?.getRegistrations())?.length ?? 0)).toBe(0);
    expect(await page.getByText("Offline mode is unavailable.", { exact: false }).count()).toBe(0);
    await context.close();
  });
});

describe("example budget", () => {
  it("opens from the address, drops the query, and returns to the personal budget", async () => {
    const { page, context } = await h.open("/", { now, query: "open=example" });
    await page.waitForSelector(".shell");
    const indicator = page.locator(".storage-indicator");
    await expect.poll(() => indicator.textContent()).toContain("Example");
    expect(await indicator.getAttribute("title")).toBe("Changes stay in this example only");
    expect(await page.evaluate(() => [location.search, location.hash])).toEqual(["", "#/"]);
    const notice = page.locator(".example-notice");
    expect(await notice.textContent()).toContain("Example budgetChanges here disappear when you leave.");
    expect(await page.locator("aside .switcher-button").textContent()).toContain("Temporary · ");
    await shot(page, "frame-example");
    await notice.getByRole("button", { name: "Use my budget" }).click();
    await expect.poll(() => indicator.textContent()).toContain("Local only");
    expect(await indicator.getAttribute("title")).toBe("Import or export your local data");
    expect(await notice.count()).toBe(0);
    await context.close();
  });
});

describe("offline copy", () => {
  it("keeps the browser build's files in a cache of its own build and opens the page offline", async () => {
    const { page, context } = await h.open("/transactions", { now });
    await frameReady(page);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((ok) => navigator.serviceWorker.addEventListener("controllerchange", ok, { once: true }));
      }
    });
    const caches = await page.evaluate(async () => {
      const names = await globalThis.caches.keys();
      const cache = await globalThis.caches.open(names[0]);
      const keys = (await cache.keys()).map((r) => new URL(r.url).pathname);
      return { names, keys, scope: (await navigator.serviceWorker.getRegistration())!.scope };
    });
    expect(caches.names).toHaveLength(1);
    const prefix = `quillmoor-shell:${caches.scope}:`;
    expect(caches.names[0].startsWith(prefix)).toBe(true);
    expect(caches.names[0].slice(prefix.length)).toMatch(/^[0-9a-f]{20}$/);
    expect(caches.keys).toContain("/");
    expect(caches.keys).toContain("/manifest.webmanifest");
    expect(caches.keys.some((k) => /^\/assets\/index-.*\.js$/.test(k))).toBe(true);
    expect(caches.keys.some((k) => /^\/assets\/TransactionsSimple-.*\.js$/.test(k))).toBe(true);
    expect(caches.keys).not.toContain("/index.html");
    expect(caches.keys).not.toContain("/sw.js");

    await context.setOffline(true);
    await page.reload();
    await frameReady(page);
    await page.waitForFunction(() => document.title === "Transactions · Quillmoor");
    expect(await page.getByText("Offline mode is unavailable.", { exact: false }).count()).toBe(0);
    await context.close();
  });
});
