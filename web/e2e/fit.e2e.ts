// Figures, counters and controls that must stay legible: the overview's tile
// amounts never break inside a number at any width, the navigation's
// schedule counter keeps its contrast in the dark theme, the spending trend's
// bars stand out from their card, and the Transactions page's controls keep
// their whole text (or end in an ellipsis) on the smallest window.
import { describe, expect, it } from "vitest";
import { shot, type Page } from "./harness";
import { useHarness } from "./useHarness";
import { buildExampleBudget, emptyBudget, toDocument, type RecurringTransaction, type Transaction } from "@core";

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

/**
 * The shown controls whose text is cut without an ellipsis, each as a line
 * that names it. A list needs the room its own width minus its longest
 * option gives to the chosen one; a field the room for its value or
 * placeholder; the text of a button or link must stay inside it, or inside
 * the part of it that clips with an ellipsis. Text hidden for assistive
 * technology (clipped to a pixel) is not shown and not counted.
 */
function cutControls(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const context = document.createElement("canvas").getContext("2d")!;
    const width = (text: string, style: CSSStyleDeclaration) => {
      context.font = style.font;
      return context.measureText(text).width;
    };
    const ellipsis = (style: CSSStyleDeclaration) => style.textOverflow === "ellipsis" && style.overflowX !== "visible";
    const cut: string[] = [];
    for (const el of document.querySelectorAll<HTMLElement>("button, a, select, input")) {
      if (el.getClientRects().length === 0 || getComputedStyle(el).visibility === "hidden") continue;
      const style = getComputedStyle(el);
      const box = el.getBoundingClientRect();
      if (el instanceof HTMLSelectElement) {
        const text = el.selectedOptions[0]?.text ?? "";
        const inline = el.style.cssText;
        el.style.cssText += ";width:max-content !important;min-width:0 !important;max-width:none !important";
        const natural = el.getBoundingClientRect().width;
        el.style.cssText = inline;
        const longest = Math.max(...[...el.options].map((option) => width(option.text, style)));
        const needed = natural - longest + width(text, style);
        // WebKit, the desktop window's engine, ends a list's text in an
        // ellipsis only when the list draws no native button.
        const listEllipsis = ellipsis(style) && style.appearance === "none";
        if (box.width + 0.5 < needed && !listEllipsis) cut.push(`list "${text}": ${box.width.toFixed(1)} of ${needed.toFixed(1)} px`);
        continue;
      }
      if (el instanceof HTMLInputElement) {
        if (!["text", "search"].includes(el.type)) continue;
        const text = el.value || el.placeholder;
        const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const needed = width(text, style);
        if (needed > room + 0.5 && !ellipsis(style)) cut.push(`field "${text}": ${room.toFixed(1)} of ${needed.toFixed(1)} px`);
        continue;
      }
      const texts = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = texts.nextNode(); node; node = texts.nextNode()) {
        const text = node.textContent!.trim();
        const range = document.createRange();
        range.selectNodeContents(node);
        const drawn = range.getBoundingClientRect();
        if (!text || drawn.width === 0) continue;
        let clip: HTMLElement | null = null;
        for (let up = node.parentElement; up && !clip; up = up === el ? null : up.parentElement) {
          if (getComputedStyle(up).overflowX !== "visible") clip = up;
        }
        const limit = (clip ?? el).getBoundingClientRect();
        if (clip && (limit.width <= 1 || limit.height <= 1)) continue;
        const over = drawn.left < limit.left - 0.5 || drawn.right > limit.right + 0.5 || drawn.right > innerWidth + 0.5;
        if (over && !(clip && ellipsis(getComputedStyle(clip)))) {
          cut.push(`${el.tagName.toLowerCase()} "${text}": ${limit.width.toFixed(1)} of ${drawn.width.toFixed(1)} px`);
        }
      }
    }
    return cut;
  });
}

describe("Transactions page controls", () => {
  // The example budget with one long category name, so that a chosen list
  // entry can be longer than any room it gets.
  const example = buildExampleBudget("2025-03-10");
  const long = "Groceries and household supplies for the whole family";
  example.categories = example.categories.map((c) => (c.id === "7" ? { ...c, name: long } : c));
  const storage = { "quillmoor.ledger.v1": JSON.stringify(toDocument(example)) };

  // 520 px: the smallest window; 1000 px: the sidebar beside the page.
  for (const width of [520, 1000]) {
    it(`keep their whole text or end in an ellipsis at ${width} px`, async () => {
      const { page, context } = await h.open("/transactions", { now, storage, width, height: 540, waitFor: ".filter-row" });
      expect({ state: "at first", cut: await cutControls(page) }).toEqual({ state: "at first", cut: [] });
      await page.getByLabel("Period", { exact: true }).selectOption("range");
      await page.getByLabel("Category", { exact: true }).selectOption({ label: long });
      await page.getByLabel("Status", { exact: true }).selectOption("posted");
      await page.getByRole("button", { name: "Select", exact: true }).click();
      await page.locator(".select-bar").waitFor();
      expect({ state: "filtered, selecting", cut: await cutControls(page) }).toEqual({ state: "filtered, selecting", cut: [] });
      expect(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth)).toBe(true);
      await shot(page, `transactions-controls-${width}`);
      await context.close();
    });
  }
});
