// Figures and counters that must stay legible: the overview's tile amounts
// never break inside a number at any width, the navigation's schedule
// counter keeps its contrast in the dark theme, and the spending trend's
// bars stand out from their card.
import { describe, expect, it } from "vitest";
import type { Page } from "./harness";
import { useHarness } from "./useHarness";
import { emptyBudget, toDocument, type RecurringTransaction, type Transaction } from "@core";

const now = "2025-03-10T10:00:00-04:00";

const h = useHarness();

function budgetWith(amounts: { income: number; expense: number; savings: number }): Record<string, string> {
  const budget = emptyBudget();
  const transactions = (["income", "expense", "savings"] as const).filter((type) => amounts[type] > 0).map(
    (type, i): Transaction => ({
      id: `t${i}`,
      type,
      category: type === "income" ? "1" : type === "expense" ? "7" : "13",
      amount: amounts[type],
      date: "2025-03-02",
      description: "",
      isRecurring: false,
    }),
  );
  const schedule: RecurringTransaction = {
    id: "s1",
    amount: 20,
    type: "expense",
    category: "8",
    description: "Phone",
    frequency: "monthly",
    startDate: "2025-01-05",
    paused: false,
  } as RecurringTransaction;
  return {
    "quillmoor.ledger.v1": JSON.stringify(toDocument({ ...budget, transactions, recurringTransactions: [schedule] })),
  };
}

describe("overview tiles", () => {
  const amounts = [
    { income: 3200, expense: 0.5, savings: 0 },
    { income: 123456.78, expense: 98765.43, savings: 100000 },
    { income: 1000000000, expense: 999999999.99, savings: 1000000000 },
  ];
  for (const width of [380, 440, 1000, 1330]) {
    it(`keeps every amount on one line inside its tile at ${width} px`, async () => {
      for (const figures of amounts) {
        const { page, context } = await h.open("/", { now, width, storage: budgetWith(figures), waitFor: ".tiles" });
        const tiles = await page.locator(".tile").evaluateAll((elements) =>
          elements.map((tile) => {
            const value = tile.querySelector(".tile-value")!;
            const range = document.createRange();
            range.selectNodeContents(value);
            const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
            const inner = range.getBoundingClientRect();
            const box = tile.getBoundingClientRect();
            return {
              text: value.textContent!.trim(),
              lines,
              inside: inner.left >= box.left - 0.5 && inner.right <= box.right + 0.5,
              size: parseFloat(getComputedStyle(value).fontSize),
            };
          }),
        );
        expect(tiles).toHaveLength(3);
        for (const tile of tiles) {
          expect({ ...tile, width }).toMatchObject({ lines: 1, inside: true });
          expect(tile.size).toBeGreaterThanOrEqual(10);
        }
        expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
        await context.close();
      }
    });
  }

  it("shows ordinary amounts at full size on the desktop window", async () => {
    const { page, context } = await h.open("/", { now, storage: budgetWith(amounts[0]), waitFor: ".tiles" });
    const sizes = await page.locator(".tile-value").evaluateAll((values) => values.map((v) => getComputedStyle(v).fontSize));
    expect(sizes).toEqual(["17px", "17px", "17px"]);
    await context.close();
  });
});

const palettes = ["macos-system", "swiss-mineral", "catppuccin", "nord", "solarized", "gruvbox", "material-sage", "tokyo-night"];

/**
 * The contrast ratio of the background of the first element matching each
 * selector against the nearest opaque background behind it, in every palette,
 * light and dark.
 */
function backgroundContrasts(page: Page, selectors: string[]): Promise<Record<string, { light: number[]; dark: number[] }>> {
  return page.evaluate(
    ({ selectors, palettes }) => {
      const channels = (color: string): number[] => {
        const srgb = color.match(/color\(srgb ([\d.]+) ([\d.]+) ([\d.]+)/);
        if (srgb) return srgb.slice(1, 4).map(Number);
        return color.match(/[\d.]+/g)!.slice(0, 3).map((n) => Number(n) / 255);
      };
      const luminance = (color: string) => {
        const [r, g, b] = channels(color).map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const transparent = (color: string) => color === "transparent" || /rgba\(.*, 0\)$/.test(color);
      const behind = (element: Element) => {
        for (let el = element.parentElement; el; el = el.parentElement) {
          const color = getComputedStyle(el).backgroundColor;
          if (!transparent(color)) return color;
        }
        return "rgb(255, 255, 255)";
      };
      const ratio = (selector: string) => {
        const element = document.querySelector(selector)!;
        const [a, b] = [luminance(getComputedStyle(element).backgroundColor), luminance(behind(element))];
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      };
      const root = document.documentElement;
      const out: Record<string, { light: number[]; dark: number[] }> = {};
      for (const palette of palettes) {
        root.setAttribute("data-palette", palette);
        root.setAttribute("data-theme", "light");
        const light = selectors.map(ratio);
        root.setAttribute("data-theme", "obsidian");
        out[palette] = { light, dark: selectors.map(ratio) };
      }
      return out;
    },
    { selectors, palettes },
  );
}

describe("navigation counter", () => {
  it("has in the dark theme at least the contrast it has in the light one, in every palette", async () => {
    const { page, context } = await h.open("/", { now, storage: budgetWith({ income: 1, expense: 1, savings: 1 }), waitFor: ".nav-count" });
    const ratios = await backgroundContrasts(page, [".nav-count"]);
    for (const [palette, { light: [light], dark: [dark] }] of Object.entries(ratios)) {
      expect({ palette, enough: dark >= light * 0.97 }).toEqual({ palette, enough: true });
    }
    await context.close();
  });
});

describe("spending trend", () => {
  it("draws the other months paler than the shown one but at least 3:1 against the card, in every palette and theme", async () => {
    const { page, context } = await h.open("/", { now, storage: budgetWith({ income: 1, expense: 1, savings: 1 }), waitFor: ".bars" });
    const ratios = await backgroundContrasts(page, [".bar-button.current .bar", ".bar-button:not(.current) .bar"]);
    for (const [palette, themes] of Object.entries(ratios)) {
      for (const [theme, [current, other]] of Object.entries(themes)) {
        expect({ palette, theme, other: Number(other.toFixed(2)), legible: other >= 3, paler: other < current }).toMatchObject({
          palette,
          theme,
          legible: true,
          paler: true,
        });
      }
    }
    await context.close();
  });
});
