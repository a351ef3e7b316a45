import { describe, expect, it } from "vitest";
import type { RecurringTransaction, Transaction } from "@core";
import {
  buildCandidate,
  initialRecurringState,
  parseMonthDays,
  postedNote,
  previewHint,
  scheduleCheckMessage,
  scheduleToSave,
  toggleWeekday,
  type RecurringFormState,
} from "./recurringForm";

const idsOf = (type: string) => ({ expense: ["4", "5"], income: ["1"], savings: [] as string[] })[type as "expense"];

const form = (today: string, over: Partial<RecurringFormState> = {}): RecurringFormState => ({
  ...initialRecurringState({}, today, idsOf),
  description: "Gym",
  amountText: "30",
  ...over,
});

const rule: RecurringTransaction = {
  id: "r1",
  amount: 900,
  type: "expense",
  category: "5",
  description: "Rent",
  startDate: "2025-01-01",
  endDate: "2025-12-31",
  lastGenerated: "2025-03-01",
  paused: true,
  frequency: "custom",
  weekendAdjustment: "next",
  customFrequency: { type: "monthly", monthDays: [1, -1] },
};

describe("starting values", () => {
  it("defaults a new schedule to a monthly expense from today", () => {
    expect(initialRecurringState({}, "2025-03-10", idsOf)).toEqual({
      description: "",
      type: "expense",
      amountText: "",
      category: "4",
      frequency: "monthly",
      customKind: "weekly",
      weekdays: [1],
      monthDaysText: "1, 15",
      intervalDays: 10,
      startDate: "2025-03-10",
      endDate: "",
      weekendAdjustment: "none",
    });
  });

  it("takes an edited schedule's rule and a transaction's date", () => {
    expect(initialRecurringState({ rule }, "2025-03-10", idsOf)).toMatchObject({
      amountText: "900.00",
      frequency: "custom",
      customKind: "monthly",
      monthDaysText: "1, -1",
      endDate: "2025-12-31",
      weekendAdjustment: "next",
    });
    const from = { id: "t", amount: 4.5, type: "income", category: "1", description: "Tip", date: "2025-02-02" } as Transaction;
    expect(initialRecurringState({ from }, "2025-03-10", idsOf)).toMatchObject({
      type: "income",
      category: "1",
      startDate: "2025-02-02",
      frequency: "monthly",
    });
  });
});

describe("month days and weekdays", () => {
  it.each([
    ["1, 15, 15", [1, 15]],
    ["31, -1", [31, -1]],
    ["1,,15", [1, 0, 15]],
    ["1, 15,", [1, 15, 0]],
    ["\u22121", [NaN]],
  ])("%s reads %o", (text, days) => {
    expect(parseMonthDays(text)).toEqual(days);
  });

  it.each(["1,,15", "1, 15,", "\u22121", "32"])("%s gives the fixed check message on saving", (text) => {
    const state = form("2025-03-10", { frequency: "custom", customKind: "monthly", monthDaysText: text });
    expect(previewHint({}, state, "2025-03-10")).toBe("");
    expect(() => scheduleToSave({}, state)).toThrow(scheduleCheckMessage);
  });

  it("keeps weekdays in ticking order; none ticked hides the preview", () => {
    expect(toggleWeekday(toggleWeekday([1], 5, true), 3, true)).toEqual([1, 5, 3]);
    expect(toggleWeekday([1, 5], 1, false)).toEqual([5]);
    const none = form("2025-03-10", { frequency: "custom", customKind: "weekly", weekdays: [] });
    expect(previewHint({}, none, "2025-03-10")).toBe("");
  });
});

describe("preview", () => {
  it.each([
    // Saturday 2025-06-14, weekly from today.
    ["next", "0 entries will post now. Next due Jun 16, 2025."],
    ["previous", "1 entry will post now. Next due Jun 20, 2025."],
    ["none", "1 entry will post now. Next due Jun 21, 2025."],
  ] as const)("a weekly schedule from Saturday with %s weekends", (weekendAdjustment, hint) => {
    const state = form("2025-06-14", { frequency: "weekly", weekendAdjustment });
    expect(previewHint({}, state, "2025-06-14")).toBe(hint);
  });

  it("a monthly schedule from 31 January falls next on the last day of February", () => {
    expect(previewHint({}, form("2025-01-31"), "2025-01-31")).toBe("1 entry will post now. Next due Feb 28, 2025.");
    expect(previewHint({}, form("2024-01-31"), "2024-01-31")).toBe("1 entry will post now. Next due Feb 29, 2024.");
  });

  it("counts every past occurrence and shows before an amount is typed", () => {
    const state = form("2025-03-10", { startDate: "2025-01-10", amountText: "" });
    expect(previewHint({}, state, "2025-03-10")).toBe("3 entries will post now. Next due Apr 10, 2025.");
  });

  it("a paused schedule posts nothing and has no next payment", () => {
    const state = initialRecurringState({ rule }, "2025-03-10", idsOf);
    expect(previewHint({ rule }, state, "2025-03-10")).toBe("0 entries will post now. No later payments scheduled.");
    expect(postedNote(rule)).toBe("Posted entries through Mar 1, 2025 won\u2019t change.");
  });

  it("an end before the first date hides the preview", () => {
    expect(previewHint({}, form("2025-03-10", { endDate: "2025-03-01" }), "2025-03-10")).toBe("");
  });
});

describe("saving", () => {
  it("checks the amount before the schedule", () => {
    expect(() => scheduleToSave({}, form("2025-03-10", { amountText: "1.001", endDate: "2025-01-01" }))).toThrow(
      "Use a number with up to two decimal places.",
    );
    expect(() => scheduleToSave({}, form("2025-03-10", { amountText: "0" }))).toThrow(
      "Enter an amount between 0.01 and 1,000,000,000.",
    );
    expect(() => scheduleToSave({}, form("2025-03-10", { category: "" }))).toThrow(scheduleCheckMessage);
  });

  it("a description of spaces is stored empty", () => {
    expect(scheduleToSave({}, form("2025-03-10", { description: "   " })).description).toBe("");
  });

  it("clears a custom rule and an end date that no longer apply, keeping cursor and pause", () => {
    const state = { ...initialRecurringState({ rule }, "2025-03-10", idsOf), frequency: "monthly" as const, endDate: "" };
    const candidate = scheduleToSave({ rule }, state);
    expect(candidate).toMatchObject({ id: "r1", frequency: "monthly", lastGenerated: "2025-03-01", paused: true });
    // Present but undefined, so an overlay on the stored schedule removes them.
    expect("customFrequency" in candidate && candidate.customFrequency === undefined).toBe(true);
    expect("endDate" in candidate && candidate.endDate === undefined).toBe(true);
    expect({ ...rule, ...candidate }.customFrequency).toBeUndefined();
  });

  it("counts the original transaction as the first occurrence only on its own date", () => {
    const from = { id: "t", amount: 20, type: "expense", category: "4", description: "Gym", date: "2025-03-05" } as Transaction;
    const same = initialRecurringState({ from }, "2025-03-10", idsOf);
    expect(buildCandidate({ from }, same, 20)?.lastGenerated).toBe("2025-03-05");
    expect(previewHint({ from }, same, "2025-03-10")).toBe("0 entries will post now. Next due Apr 5, 2025.");
    const moved = { ...same, startDate: "2025-03-06" };
    expect(buildCandidate({ from }, moved, 20)?.lastGenerated).toBeUndefined();
    expect(previewHint({ from }, moved, "2025-03-10")).toBe("1 entry will post now. Next due Apr 6, 2025.");
  });

  it("refuses an interval outside 1 to 3660", () => {
    for (const intervalDays of [0, 3661, 2.5, ""]) {
      const state = form("2025-03-10", { frequency: "custom", customKind: "interval", intervalDays });
      expect(buildCandidate({}, state, 1)).toBeNull();
    }
    const ok = form("2025-03-10", { frequency: "custom", customKind: "interval", intervalDays: 3660 });
    expect(buildCandidate({}, ok, 1)?.customFrequency).toEqual({ type: "interval", intervalDays: 3660 });
  });
});
