import { describe, expect, it } from "vitest";
import { postDue, emptyBudget, type RecurringTransaction } from "@core";
import { pauseChange, plannedEntries, scheduleDateText, scheduleRows, scheduleSubtitle } from "./scheduleRows";

const rule = (id: string, over: Partial<RecurringTransaction> = {}): RecurringTransaction => ({
  id,
  amount: 10,
  type: "expense",
  category: "5",
  description: id,
  startDate: "2025-03-01",
  frequency: "monthly",
  ...over,
});

// 2025-03-15 is a Saturday.
const today = "2025-03-15";

describe("schedule rows", () => {
  it("sort by next posting date; paused and ended rows last in document order", () => {
    const rules = [
      rule("paused", { paused: true, startDate: "2025-03-16" }),
      rule("late", { startDate: "2025-03-28" }),
      rule("ended", { startDate: "2024-01-05", endDate: "2025-02-05" }),
      rule("soon", { startDate: "2025-03-17" }),
      rule("same-day", { startDate: "2025-02-17" }),
    ];
    const rows = scheduleRows(rules, today);
    expect(rows.map((r) => [r.rule.id, r.next])).toEqual([
      ["soon", "2025-03-17"],
      ["same-day", "2025-03-17"],
      ["late", "2025-03-28"],
      ["paused", undefined],
      ["ended", undefined],
    ]);
    expect(rows.map(scheduleDateText)).toEqual(["Mar 17, 2025", "Mar 17, 2025", "Mar 28, 2025", "Paused", "Ended"]);
  });

  it.each([
    ["2025-03-15", 0], // today: not planned
    ["2025-03-16", 1], // tomorrow
    ["2025-04-14", 1], // today + 30
    ["2025-04-15", 0], // today + 31
  ])("a yearly entry on %s is planned %i times", (startDate, count) => {
    expect(plannedEntries([rule("y", { startDate, frequency: "yearly" })], today)).toHaveLength(count);
  });

  it("paused schedules plan nothing", () => {
    expect(plannedEntries([rule("p", { paused: true, frequency: "daily" })], today)).toEqual([]);
  });

  it.each<[RecurringTransaction["weekendAdjustment"], string]>([
    ["previous", "Housing · Monthly · Weekends on Fri"],
    ["next", "Housing · Monthly · Weekends on Mon"],
    ["none", "Housing · Monthly"],
    [undefined, "Housing · Monthly"],
  ])("subtitle with weekends %s", (weekendAdjustment, text) => {
    expect(scheduleSubtitle(rule("s", { weekendAdjustment }), "Housing")).toBe(text);
  });

  it("resuming after three paused weeks posts none of the missed entries", () => {
    const weekly = rule("w", { frequency: "weekly", startDate: "2025-02-15", lastGenerated: "2025-02-22", paused: true });
    const resumed = { ...weekly, ...pauseChange(weekly, today) };
    expect(resumed).toMatchObject({ paused: false, lastGenerated: "2025-03-15" });
    const doc = { ...emptyBudget(), recurringTransactions: [resumed] };
    expect(postDue(doc, today).transactions).toEqual([]);
    expect(postDue(doc, "2025-03-22").transactions.map((t) => t.date)).toEqual(["2025-03-22"]);
    expect(pauseChange(resumed, today)).toEqual({ paused: true });
  });

  it("resuming on a Saturday with weekends moved to Monday keeps this weekend's entries", () => {
    const r = rule("m", { frequency: "daily", weekendAdjustment: "next", paused: true, lastGenerated: "2025-03-01" });
    expect(pauseChange(r, today)).toEqual({ paused: false, lastGenerated: "2025-03-14" });
  });
});
