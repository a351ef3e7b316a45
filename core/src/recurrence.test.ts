import { describe, expect, it } from "vitest";
import { emptyBudget, type BudgetDocument, type RecurringTransaction, type Transaction } from "./records";
import {
  dueEntriesBetween,
  frequencyLabel,
  nextOccurrence,
  occurrences,
  postDue,
  resumeDate,
} from "./recurrence";

const schedule = (fields: Partial<RecurringTransaction>): RecurringTransaction => ({
  id: "r",
  amount: 25,
  type: "expense",
  category: "8",
  description: "Bill",
  startDate: "2024-01-01",
  frequency: "monthly",
  ...fields,
});

const scheduled = (rule: RecurringTransaction, until: string, from?: string) =>
  [...occurrences(rule, until, from)].map((o) => o.scheduled);
const pairs = (rule: RecurringTransaction, until: string, from?: string) =>
  [...occurrences(rule, until, from)].map((o) => `${o.scheduled}>${o.date}`);

describe("occurrences", () => {
  it.each([
    ["monthly from the 31st", { startDate: "2024-01-31" }, "2024-05-31", ["2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"]],
    ["yearly from 29 February", { startDate: "2024-02-29", frequency: "yearly" }, "2028-12-31", ["2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"]],
    ["custom day 31", { customFrequency: { type: "monthly", monthDays: [31] }, frequency: "custom" }, "2024-06-30", ["2024-01-31", "2024-03-31", "2024-05-31"]],
    ["custom last day", { customFrequency: { type: "monthly", monthDays: [-1] }, frequency: "custom" }, "2024-04-30", ["2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"]],
    ["custom 30 and last day", { startDate: "2024-04-01", customFrequency: { type: "monthly", monthDays: [30, -1] }, frequency: "custom" }, "2024-04-30", ["2024-04-30"]],
    ["custom Monday and Wednesday", { startDate: "2024-01-05", customFrequency: { type: "weekly", weekdays: [1, 3] }, frequency: "custom" }, "2024-01-12", ["2024-01-08", "2024-01-10"]],
    ["custom interval 10", { customFrequency: { type: "interval", intervalDays: 10 }, frequency: "custom" }, "2024-02-10", ["2024-01-01", "2024-01-11", "2024-01-21", "2024-01-31", "2024-02-10"]],
    ["biweekly", { startDate: "2024-01-03", frequency: "biweekly" }, "2024-02-14", ["2024-01-03", "2024-01-17", "2024-01-31", "2024-02-14"]],
    ["custom without details", { frequency: "custom" }, "2024-12-31", []],
    ["ended", { frequency: "weekly", endDate: "2024-01-20" }, "2024-12-31", ["2024-01-01", "2024-01-08", "2024-01-15"]],
    ["after the cursor", { lastGenerated: "2024-03-31" }, "2024-06-01", ["2024-04-01", "2024-05-01", "2024-06-01"]],
    ["paused", { paused: true }, "2024-12-31", []],
  ] as const)("%s", (_name, fields, until, expected) => {
    expect(scheduled(schedule(fields as Partial<RecurringTransaction>), until)).toEqual(expected);
  });

  it("dates a weekend occurrence on the shifted day and keeps its scheduled date", () => {
    const previous = schedule({ startDate: "2024-01-31", weekendAdjustment: "previous" });
    expect(pairs(previous, "2024-03-31", "2024-03-01")).toEqual(["2024-03-31>2024-03-29"]);
  });

  it("lets a weekend shift carry an occurrence into the window from both sides", () => {
    const previous = schedule({ startDate: "2024-06-10", frequency: "daily", weekendAdjustment: "previous" });
    expect(pairs(previous, "2024-06-14").slice(-3)).toEqual(["2024-06-14>2024-06-14", "2024-06-15>2024-06-14", "2024-06-16>2024-06-14"]);
    const next = { ...previous, weekendAdjustment: "next" as const };
    expect(pairs(next, "2024-06-14").slice(-1)).toEqual(["2024-06-14>2024-06-14"]);
    expect(pairs(next, "2024-06-18", "2024-06-17")).toEqual([
      "2024-06-15>2024-06-17",
      "2024-06-16>2024-06-17",
      "2024-06-17>2024-06-17",
      "2024-06-18>2024-06-18",
    ]);
    const lone = schedule({ startDate: "2024-06-15", endDate: "2024-06-15", frequency: "weekly", weekendAdjustment: "next" });
    expect(pairs(lone, "2024-06-30")).toEqual(["2024-06-15>2024-06-17"]);
  });

  it("walks the whole calendar range", () => {
    const early = schedule({ startDate: "1900-01-06", endDate: "1900-01-07", frequency: "daily", weekendAdjustment: "previous" });
    expect(pairs(early, "1900-01-31")).toEqual(["1900-01-06>1900-01-05", "1900-01-07>1900-01-05"]);
    const yearly = schedule({ startDate: "1900-01-01", frequency: "yearly", weekendAdjustment: "previous" });
    const all = scheduled(yearly, "2199-12-31");
    expect(all).toHaveLength(300);
    expect(all.at(-1)).toBe("2199-01-01");
  });
});

describe("nextOccurrence and resumeDate", () => {
  it("finds the next occurrence far ahead and nothing when paused", () => {
    expect(nextOccurrence(schedule({ startDate: "2029-03-15" }), "2024-06-01")?.date).toBe("2029-03-15");
    const interval = schedule({ frequency: "custom", customFrequency: { type: "interval", intervalDays: 3660 } });
    expect(nextOccurrence(interval, "2024-01-02")?.scheduled).toBe("2034-01-08");
    expect(nextOccurrence(schedule({ paused: true }), "2024-06-01")).toBeUndefined();
    expect(nextOccurrence(schedule({ endDate: "2024-03-01" }), "2024-03-02")).toBeUndefined();
  });

  it.each([
    ["next", "2024-06-16", undefined, "2024-06-14"],
    ["next", "2024-06-15", undefined, "2024-06-14"],
    ["previous", "2024-06-14", undefined, "2024-06-16"],
    ["previous", "2024-06-15", undefined, "2024-06-16"],
    ["none", "2024-06-16", undefined, "2024-06-16"],
    ["previous", "2024-06-12", undefined, "2024-06-12"],
    ["none", "2024-06-16", "2024-07-01", "2024-07-01"],
  ] as const)("%s on %s (cursor %s) resumes from %s", (adjustment, day, lastGenerated, result) => {
    const rule = schedule({ weekendAdjustment: adjustment, ...(lastGenerated ? { lastGenerated } : {}) });
    expect(resumeDate(rule, day)).toBe(result);
  });
});

describe("dueEntriesBetween and frequencyLabel", () => {
  it("lists due entries by date, keeping schedule order on one date", () => {
    const a = schedule({ id: "a", startDate: "2024-01-05", frequency: "weekly" });
    const b = schedule({ id: "b", startDate: "2024-01-05", amount: 3, type: "income", category: "1" });
    expect(dueEntriesBetween([a, b], "2024-02-01", "2024-01-01")).toEqual([]);
    const entries = dueEntriesBetween([a, b], "2024-01-05", "2024-01-12");
    expect(entries.map((e) => e.id)).toEqual(["due:a:2024-01-05", "due:b:2024-01-05", "due:a:2024-01-12"]);
    expect(entries[1]).toEqual({
      id: "due:b:2024-01-05",
      date: "2024-01-05",
      type: "income",
      amount: 3,
      category: "1",
      description: "Bill",
      isRecurring: true,
      recurringId: "b",
      scheduledDate: "2024-01-05",
    });
    expect(Object.keys(entries[1]!)).toEqual(["id", "date", "type", "amount", "category", "description", "isRecurring", "recurringId", "scheduledDate"]);
  });

  it.each([
    [{ frequency: "custom", customFrequency: { type: "interval", intervalDays: 1 } }, "Every 1 days"],
    [{ frequency: "custom", customFrequency: { type: "weekly", weekdays: [3, 1] } }, "Wed, Mon"],
    [{ frequency: "custom", customFrequency: { type: "monthly", monthDays: [1, 15, -1] } }, "Monthly · 1, 15, last day"],
    [{ frequency: "custom" }, "Custom"],
    [{ frequency: "biweekly" }, "Every 2 weeks"],
    [{ frequency: "daily" }, "Daily"],
    [{ frequency: "yearly", customFrequency: { type: "interval", intervalDays: 4 } }, "Yearly"],
  ] as const)("labels %j as %s", (fields, label) => {
    expect(frequencyLabel(schedule(fields as Partial<RecurringTransaction>))).toBe(label);
  });
});

describe("postDue", () => {
  const budget = (rules: RecurringTransaction[], transactions: Transaction[] = []): BudgetDocument => ({
    ...emptyBudget(),
    transactions,
    recurringTransactions: rules,
  });

  it("posts once, moves the cursor past weekend shifts and keeps unchanged records", () => {
    const rule = schedule({ startDate: "2024-06-10", frequency: "daily", weekendAdjustment: "previous" });
    const idle = schedule({ id: "idle", startDate: "2030-01-01" });
    const start = budget([rule, idle]);
    const once = postDue(start, "2024-06-14");
    expect(once.transactions.map((t) => `${t.scheduledDate}>${t.date}`)).toEqual([
      "2024-06-10>2024-06-10",
      "2024-06-11>2024-06-11",
      "2024-06-12>2024-06-12",
      "2024-06-13>2024-06-13",
      "2024-06-14>2024-06-14",
      "2024-06-15>2024-06-14",
      "2024-06-16>2024-06-14",
    ]);
    expect(once.recurringTransactions[0]!.lastGenerated).toBe("2024-06-16");
    expect(Object.keys(once.recurringTransactions[0]!)).toEqual([
      "id", "amount", "type", "category", "description", "startDate", "lastGenerated", "frequency", "weekendAdjustment",
    ]);
    expect(once.recurringTransactions[1]).toBe(idle);
    expect(start.transactions).toEqual([]);
    expect(start.recurringTransactions[0]).toBe(rule);

    const twice = postDue(once, "2024-06-14");
    expect(twice.transactions).toBe(once.transactions);
    expect(twice.recurringTransactions).toBe(once.recurringTransactions);
  });

  it("never posts an edited or deleted entry again", () => {
    const rule = schedule({ startDate: "2024-01-15" });
    const posted = postDue(budget([rule]), "2024-03-20");
    const edited = { ...posted.transactions[1]!, amount: 99 };
    const changed = { ...posted, transactions: [edited, posted.transactions[2]!] };
    const again = postDue(changed, "2024-04-20");
    expect(again.transactions.map((t) => t.id)).toEqual(["due:r:2024-02-15", "due:r:2024-03-15", "due:r:2024-04-15"]);
    expect(again.transactions[0]!.amount).toBe(99);
    // An entry already present without a cursor still moves the cursor.
    const present = postDue(budget([rule], [posted.transactions[0]!]), "2024-01-31");
    expect(present.transactions).toHaveLength(1);
    expect(present.recurringTransactions[0]!.lastGenerated).toBe("2024-01-15");
  });

  it("refuses to pass the transaction limit and posts nothing", () => {
    const filler: Transaction[] = Array.from({ length: 49_999 }, (_, i) => ({
      id: `t${i}`,
      amount: 1,
      type: "expense",
      category: "5",
      description: "",
      date: "2024-01-01",
      isRecurring: false,
    }));
    const doc = budget([schedule({ startDate: "2024-01-01", frequency: "daily" })], filler);
    expect(() => postDue(doc, "2024-01-02")).toThrow(new Error("Too many recurring entries. Use a later first date."));
    expect(doc.transactions).toHaveLength(49_999);
    expect(postDue(doc, "2024-01-01").transactions).toHaveLength(50_000);
  });

  it("leaves a paused schedule as it is", () => {
    const doc = budget([schedule({ paused: true })]);
    const after = postDue(doc, "2024-12-31");
    expect(after.recurringTransactions).toBe(doc.recurringTransactions);
    expect(after.transactions).toBe(doc.transactions);
  });
});
