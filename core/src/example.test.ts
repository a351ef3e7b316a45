import { describe, expect, it } from "vitest";
import { buildExampleBudget } from "./example";
import { budgetDocumentSchema } from "./records";
import { normalizeBudget } from "./repair";

describe("buildExampleBudget", () => {
  const mid = buildExampleBudget("2025-03-16");

  it("numbers the entries from the oldest month and scales everyday spending", () => {
    expect(mid.transactions[0]).toEqual({
      id: "sample-0",
      type: "income",
      amount: 3324.5,
      date: "2024-10-01",
      description: "Studio payroll",
      category: "1",
      isRecurring: true,
      tags: [],
      recurringId: "example-rule-0",
      scheduledDate: "2024-10-01",
    });
    const byDate = (date: string, description: string) =>
      mid.transactions.find((t) => t.date === date && t.description === description)!;
    expect(byDate("2025-02-02", "Corner coffee").amount).toBe(6.92);
    expect(byDate("2025-02-02", "Corner coffee").tags).toEqual(["food"]);
    expect(byDate("2024-10-04", "Cedar Street Market").amount).toBe(139.52); // 118.24 × 1.18
    for (const month of ["2024-10", "2024-11", "2024-12", "2025-01", "2025-02"]) {
      expect(byDate(`${month}-01`, "Apartment rent").amount).toBe(1650);
      expect(byDate(`${month}-10`, "Power bill").amount).toBe(92.16);
    }
    const ids = mid.transactions.map((t) => t.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(mid.transactions.filter((t) => t.date > "2025-03-16").map((t) => t.id)).toEqual(["sample-end"]);
    expect(mid.transactions.at(-1)).toEqual({
      id: "sample-end",
      date: "2025-03-31",
      type: "expense",
      amount: 35,
      category: "10",
      description: "Concert tickets",
      isRecurring: false,
    });
  });

  it("links only the scheduled rows and sets limits and cursors", () => {
    expect(mid.recurringTransactions.map((r) => `${r.id}:${r.startDate}:${r.lastGenerated}`)).toEqual([
      "example-rule-0:2024-10-01:2025-03-01",
      "example-rule-1:2024-10-01:2025-03-01",
      "example-rule-2:2024-10-05:2025-03-05",
      "example-rule-3:2024-10-14:2025-03-14",
      "example-rule-4:2024-10-15:2025-03-15",
      "example-rule-5:2024-10-21:2025-02-21",
      "example-rule-6:2024-10-26:2025-02-26",
    ]);
    expect(mid.recurringTransactions[6]!.amount).toBe(129.24);
    const market = mid.transactions.filter((t) => t.description === "Cedar Street Market");
    expect(market.filter((t) => t.recurringId).every((t) => t.date.endsWith("-26") && t.recurringId === "example-rule-6")).toBe(true);
    expect(market.filter((t) => !t.recurringId).every((t) => !t.isRecurring && !t.date.endsWith("-26"))).toBe(true);
    expect(mid.categories.filter((c) => c.budgetLimit !== undefined).map((c) => [c.id, c.budgetLimit])).toEqual([
      ["5", 1800], ["6", 320], ["7", 650], ["8", 260], ["9", 170], ["10", 140], ["11", 315],
    ]);
    expect(budgetDocumentSchema.safeParse(mid).success).toBe(true);
    expect(normalizeBudget(mid).categories).toHaveLength(17);
  });

  it("handles the first and the last day of a month", () => {
    const first = buildExampleBudget("2025-03-01");
    const march = first.transactions.filter((t) => t.date.startsWith("2025-03"));
    expect(march.map((t) => t.description)).toEqual(["Studio payroll", "Apartment rent", "Concert tickets"]);
    expect(first.recurringTransactions.map((r) => r.lastGenerated)).toEqual([
      "2025-03-01", "2025-03-01", "2025-02-05", "2025-02-14", "2025-02-15", "2025-02-21", "2025-02-26",
    ]);
    const last = buildExampleBudget("2024-02-29");
    expect(last.transactions.some((t) => t.id === "sample-end")).toBe(false);
    expect(last.transactions.filter((t) => t.date.startsWith("2024-02"))).toHaveLength(30);
    expect(last.transactions[0]!.date).toBe("2023-09-01");
  });

  it("gives a new document on every call", () => {
    const a = buildExampleBudget("2025-03-16");
    const b = buildExampleBudget("2025-03-16");
    expect(a).toEqual(b);
    a.transactions[0]!.amount = 1;
    expect(b.transactions[0]!.amount).toBe(3324.5);
  });
});
