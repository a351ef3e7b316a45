import { describe, expect, it } from "vitest";
import type { Transaction } from "@core";
import {
  chosenEntries,
  clampPage,
  deleteTitle,
  isFiltering,
  matchingTransactions,
  pageCount,
  pageRows,
  searchTexts,
  sortedSearchList,
  toggleAllMatching,
  type ListFilter,
  type SortOrder,
} from "./transactionsList";

let seq = 0;
const tx = (over: Partial<Transaction> = {}): Transaction => ({
  id: `t${++seq}`,
  amount: 10,
  type: "expense",
  category: "7",
  description: "Groceries",
  date: "2025-03-05",
  isRecurring: false,
  ...over,
});

const names = new Map([
  ["7", "Food"],
  ["1", "Salary"],
]);

const base: ListFilter = {
  period: "month",
  month: "2025-03",
  from: "",
  through: "",
  type: "",
  category: "",
  status: "",
  search: "",
  today: "2025-03-10",
};

function run(list: Transaction[], over: Partial<ListFilter> = {}, sort: SortOrder = "newest"): Transaction[] {
  return matchingTransactions(list, searchTexts(list, names), { ...base, ...over }, sort);
}

describe("transactions filter and search", () => {
  const entries = [
    tx({ id: "plain", amount: 12.5, description: "Market" }),
    tx({ id: "refund", amount: 3, refund: true, description: "Return" }),
    tx({ id: "tagged", tags: ["Holiday", "kids"] }),
    tx({ id: "person", person: "Alex Moreau" }),
    tx({ id: "merchant", merchant: "Corner Shop" }),
    tx({ id: "codes", itemCode: "4011", barcode: "012345678905", sourceId: "bank-77" }),
    tx({ id: "income", type: "income", category: "1", description: "Pay", date: "2025-03-01" }),
    tx({ id: "future", date: "2025-03-20", isRecurring: true, description: "Rent" }),
    tx({ id: "april", date: "2025-04-02", description: "Later" }),
    tx({ id: "receipt", date: "2024-11-30", receiptId: "r-1", merchant: "Deli", description: "Deli · Bread" }),
  ];

  it.each([
    ["12.5", ["plain"]],
    ["12.50", []],
    ["refund", ["refund"]],
    ["holiday", ["tagged"]],
    ["alex", ["person"]],
    ["corner", ["merchant"]],
    ["4011", ["codes"]],
    ["012345678905", ["codes"]],
    ["BANK-77", ["codes"]],
    ["salary", ["income"]],
    ["2025-03-20", ["future"]],
    ["  market  ", ["plain"]],
  ])("search %j", (search, ids) => {
    expect(run(entries, { search }).map((t) => t.id)).toEqual(ids);
  });

  it("a search of blanks filters nothing but counts as filtering", () => {
    const filter = { ...base, search: "   " };
    expect(run(entries, filter)).toHaveLength(8);
    expect(isFiltering(filter)).toBe(true);
    expect(isFiltering(base)).toBe(false);
  });

  it.each<[Partial<ListFilter>, string[]]>([
    [{ type: "income" }, ["income"]],
    [{ status: "future" }, ["future"]],
    [{ status: "recurring" }, ["future"]],
    [{ status: "posted", type: "expense", search: "groceries" }, ["tagged", "person", "merchant", "codes"]],
    [{ category: "1" }, ["income"]],
    [{ period: "all", search: "later" }, ["april"]],
    [{ period: "range", from: "2025-03-06", through: "2025-04-30" }, ["april", "future"]],
    [{ period: "range", from: "2025-03-21", through: "2025-03-01" }, []],
    [{ period: "range", through: "2024-12-31" }, ["receipt"]],
    [{ receipt: "r-1" }, []], // a receipt view needs every month: the page sets "all"
    [{ receipt: "r-1", period: "all" }, ["receipt"]],
  ])("filter %j", (over, ids) => {
    expect(run(entries, over).map((t) => t.id)).toEqual(ids);
  });

  it("keeps a record's text while its category name stays, and remakes it on a rename", () => {
    const list = [tx({ id: "a" })];
    const cache = new WeakMap();
    const first = searchTexts(list, names, cache);
    expect(searchTexts(list, names, cache)[0]).toBe(first[0]);
    const renamed = searchTexts(list, new Map([["7", "Dining"]]), cache);
    expect(matchingTransactions(list, first, { ...base, search: "dining" }, "newest")).toEqual([]);
    expect(matchingTransactions(list, renamed, { ...base, search: "dining" }, "newest")).toHaveLength(1);
  });
});

describe("transactions order", () => {
  const list = [
    tx({ id: "a", date: "2025-03-02", amount: 5 }),
    tx({ id: "b", date: "2025-03-09", amount: 40 }),
    tx({ id: "c", date: "2025-03-02", amount: 40 }),
    tx({ id: "d", date: "2025-03-05", amount: 1 }),
  ];
  it.each<[SortOrder, string[]]>([
    ["newest", ["b", "d", "a", "c"]],
    ["oldest", ["a", "c", "d", "b"]],
    ["amount", ["b", "c", "a", "d"]],
  ])("%s keeps stored order among equals", (sort, ids) => {
    expect(run(list, {}, sort).map((t) => t.id)).toEqual(ids);
  });

  // The packed sort keys (up to 65,536 entries) and the comparator beyond
  // must agree with a plain stable sort, at the extremes of dates and amounts.
  it.each([500, 70_000])("agrees with a stable sort for %i entries", (n) => {
    const dates = ["1900-01-01", "2199-12-31", "2025-03-05", "2024-12-31", "2025-01-01"];
    const amounts = [0.01, 1_000_000_000, 12.5, 12.49, 999_999_999.99];
    const many = Array.from({ length: n }, (_, i) =>
      tx({ id: `s${i}`, date: dates[(i * 7) % 5], amount: amounts[(i * 3) % 5] }),
    );
    const texts = many.map(() => "");
    for (const sort of ["newest", "oldest", "amount"] as const) {
      const expected = [...many].sort((a, b) =>
        sort === "amount" ? b.amount - a.amount : sort === "newest" ? b.date.localeCompare(a.date) : a.date.localeCompare(b.date),
      );
      expect(sortedSearchList(many, texts, sort).entries.map((t) => t.id)).toEqual(expected.map((t) => t.id));
    }
  });
});

describe("pages and selection", () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => tx({ id: `m${i}`, date: `2025-03-${String((i % 28) + 1).padStart(2, "0")}` }));

  it("31 entries make pages of 30 and 1; losing one moves back a page", () => {
    const list = run(many(31));
    expect(pageCount(list.length)).toBe(2);
    expect(pageRows(list, 1)).toHaveLength(1);
    expect(clampPage(1, pageCount(30))).toBe(0);
    expect(clampPage(0, pageCount(0))).toBe(0);
  });

  it("All matching chooses 45 entries over both pages, and again empties them", () => {
    const list = run(many(45));
    const all = toggleAllMatching(list, 0);
    expect(chosenEntries(list, all)).toHaveLength(45);
    const partial = toggleAllMatching(list, 3);
    expect(partial.size).toBe(45);
    expect(toggleAllMatching(list, 45).size).toBe(0);
  });

  it("only selected ids that still match count as chosen, in matching order", () => {
    const list = run(many(5));
    const chosen = chosenEntries(list, new Set(["gone", list[3]!.id, list[1]!.id]));
    expect(chosen.map((t) => t.id)).toEqual([list[1]!.id, list[3]!.id]);
  });

  it.each([
    [1, "Delete 1 transactions?"],
    [3, "Delete 3 transactions?"],
  ])("delete title for %i", (n, title) => {
    expect(deleteTitle(n)).toBe(title);
  });
});
