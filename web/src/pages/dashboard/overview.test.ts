import { describe, expect, it } from "vitest";
import type { RecurringTransaction, Transaction } from "@core";
import { entryIcon, rowSign, shareText, trendBarHeight, trendMaximum, upcomingEntries, upcomingSign } from "./overview";

const tx = (id: string, date: string, over: Partial<Transaction> = {}): Transaction =>
  ({ id, date, amount: 10, type: "expense", category: "7", description: id, isRecurring: false, ...over }) as Transaction;

const monthly = (id: string, startDate: string, over: Partial<RecurringTransaction> = {}): RecurringTransaction =>
  ({
    id,
    amount: 50,
    type: "expense",
    category: "5",
    description: id,
    startDate,
    frequency: "monthly",
    ...over,
  }) as RecurringTransaction;

describe("upcoming entries of the next 31 days", () => {
  const today = "2025-03-10";

  it("lists posted entries up to 31 days ahead, crossing into the next month, but not 32", () => {
    const list = upcomingEntries(
      [tx("past", "2025-03-09"), tx("today", "2025-03-10"), tx("in20", "2025-03-30"), tx("in31", "2025-04-10"), tx("in32", "2025-04-11")],
      [],
      today,
    );
    expect(list.map((t) => t.id)).toEqual(["in20", "in31"]);
  });

  it("puts a day's posted entries before its due occurrences and keeps the first four", () => {
    const list = upcomingEntries(
      [tx("late", "2025-04-01"), tx("same", "2025-03-15")],
      [monthly("rent", "2025-01-15"), monthly("gym", "2025-01-12")],
      today,
    );
    expect(list.map((t) => t.id)).toEqual(["due:gym:2025-03-12", "same", "due:rent:2025-03-15", "late"]);
  });

  it("leaves out paused schedules", () => {
    expect(upcomingEntries([], [monthly("rent", "2025-01-15", { paused: true })], today)).toEqual([]);
  });
});

describe("breakdown shares", () => {
  it.each([
    [50, 200, "25%"],
    [1, 8, "13%"], // 12.5 rounds up
    [0.05, 0.4, "13%"], // the same half, from cents rather than floats
    [33.33, 100, "33%"],
    [200, 200, "100%"],
    [0, 0, "0%"], // no positive spending: divided by 1
    [-20, 100, "Credit"],
  ])("%d of %d reads %s", (amount, positive, text) => {
    expect(shareText(amount, positive)).toBe(text);
  });
});

describe("trend bars", () => {
  it("scales to the largest month, with a 2% stub for months without spending", () => {
    const points = [{ expense: 0 }, { expense: 400 }, { expense: -30 }, { expense: 200 }];
    const max = trendMaximum(points);
    expect(max).toBe(400);
    expect(points.map((p) => trendBarHeight(p.expense, max))).toEqual([2, 76, 2, 38]);
    expect(trendMaximum([{ expense: 0 }])).toBe(1);
  });
});

describe("signs and icons", () => {
  it.each([
    ["income", false, "+", "+"],
    ["expense", true, "+", "+"],
    ["expense", false, "\u2212", "\u2212"],
    ["savings", false, "\u2212", ""],
  ] as const)("%s (refund %s) reads %s upcoming and %s in a row", (type, refund, upcoming, row) => {
    expect(upcomingSign({ type, refund })).toBe(upcoming);
    expect(rowSign({ type, refund })).toBe(row);
  });

  it.each([
    [{ type: "expense", category: "7" }, "basket"],
    [{ type: "expense", category: "4" }, "tag"],
    [{ type: "expense", category: "b3c1-user" }, "tag"],
    [{ type: "income", category: "1" }, "bank"],
    [{ type: "savings", category: "7" }, "piggy"],
    [{ type: "expense", category: "constructor" }, "tag"],
  ] as const)("%o shows %s", (entry, icon) => {
    expect(entryIcon(entry)).toBe(icon);
  });
});
