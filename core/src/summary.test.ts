import { describe, expect, it } from "vitest";
import { buildSummarySnapshot, parseSummarySnapshot, type SummarySource } from "./summary";

const source: SummarySource = {
  month: "2026-03",
  asOf: "2026-03-15",
  actual: { income: 3000, expense: 412.5, savings: 200, available: 2387.5 },
  breakdown: [
    { name: "Groceries", amount: 300 },
    { name: "Dining", amount: 0 },
    { name: "Uncategorized", amount: -12.5 },
  ],
  trend: ["2025-10", "2025-11", "2025-12", "2026-01", "2026-02", "2026-03"].map((period, i) => ({
    period,
    income: 1000 + i,
    expense: 500,
    savings: 10,
  })),
};

describe("buildSummarySnapshot", () => {
  it("numbers categories in breakdown order and leaves history out", () => {
    const snapshot = buildSummarySnapshot(source, "EUR", false, false);
    expect(JSON.stringify(snapshot)).toBe(
      '{"format":"quillmoor.summary.v1","currency":"EUR","month":"2026-03","asOf":"2026-03-15",' +
        '"posted":{"income":3000,"spent":412.5,"setAside":200,"available":2387.5},' +
        '"spending":[{"category":"Category 1","amount":300},{"category":"Category 2","amount":0},' +
        '{"category":"Category 3","amount":-12.5}]}',
    );
    expect("history" in snapshot).toBe(false);
  });

  it("keeps names and gives six history points, oldest first", () => {
    const snapshot = buildSummarySnapshot(source, "USD", true, true);
    expect(snapshot.spending.map((row) => row.category)).toEqual(["Groceries", "Dining", "Uncategorized"]);
    expect(snapshot.history).toHaveLength(6);
    expect(snapshot.history?.[0]).toEqual({ month: "2025-10", income: 1000, spent: 500, setAside: 10 });
    expect(snapshot.history?.[5].month).toBe("2026-03");
  });

  it("gives an empty spending list and zero totals for an empty month", () => {
    const empty = { ...source, actual: { income: 0, expense: 0, savings: 0, available: 0 }, breakdown: [] };
    const snapshot = buildSummarySnapshot(empty, "USD", true, false);
    expect(snapshot.spending).toEqual([]);
    expect(snapshot.posted).toEqual({ income: 0, spent: 0, setAside: 0, available: 0 });
  });
});

describe("parseSummarySnapshot", () => {
  const valid = buildSummarySnapshot(source, "USD", true, true);

  it("accepts what the builder writes, with or without history", () => {
    expect(parseSummarySnapshot(JSON.stringify(valid, null, 2))).toEqual(valid);
    const plain = buildSummarySnapshot(source, "USD", false, false);
    expect(parseSummarySnapshot(JSON.stringify(plain))).toEqual(plain);
  });

  const broken: Array<[string, (s: any) => unknown]> = [
    ["an extra top-level key", (s) => ({ ...s, note: "x" })],
    ["a net key inside posted", (s) => ({ ...s, posted: { ...s.posted, net: 1 } })],
    ["an extra key in a spending row", (s) => ({ ...s, spending: [{ category: "A", amount: 1, id: "1" }] })],
    ["an extra key in a history point", (s) => ({ ...s, history: [{ ...s.history[0], available: 1 }] })],
    ["another format", (s) => ({ ...s, format: "quillmoor.summary.v2" })],
    ["a lower-case currency", (s) => ({ ...s, currency: "usd" })],
    ["a thirteenth month", (s) => ({ ...s, month: "2026-13" })],
    ["an asOf of another form", (s) => ({ ...s, asOf: "2026-3-15" })],
    ["a missing posted total", (s) => ({ ...s, posted: { income: 1, spent: 1, setAside: 1 } })],
    ["an amount written as text", (s) => ({ ...s, spending: [{ category: "A", amount: "1.00" }] })],
    ["a category name over 100 characters", (s) => ({ ...s, spending: [{ category: "x".repeat(101), amount: 1 }] })],
    ["seven history points", (s) => ({ ...s, history: [...s.history, s.history[0]] })],
    ["a null history", (s) => ({ ...s, history: null })],
    ["an array", () => []],
  ];
  it.each(broken)("refuses %s", (_name, change) => {
    expect(() => parseSummarySnapshot(JSON.stringify(change(valid)))).toThrow();
  });

  it("accepts any four-two-two digits as asOf, and refuses a byte-order mark", () => {
    expect(parseSummarySnapshot(JSON.stringify({ ...valid, asOf: "2026-99-99" })).asOf).toBe("2026-99-99");
    expect(() => parseSummarySnapshot(`\uFEFF${JSON.stringify(valid)}`)).toThrow();
  });
});
