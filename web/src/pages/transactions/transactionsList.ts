// What the Transactions page derives from the budget: each entry's search
// text, the filter, the order, the pages of 30 and the selection figures.
import { plural, type Transaction } from "@core";

export const pageSize = 30;

export type Period = "month" | "all" | "range";
export type SortOrder = "newest" | "oldest" | "amount";

export interface ListFilter {
  /** A receipt id: only that receipt's lines, in every month. */
  receipt?: string;
  period: Period;
  /** The workspace's month, "YYYY-MM". */
  month: string;
  from: string;
  through: string;
  type: string;
  category: string;
  status: string;
  search: string;
  today: string;
}

/**
 * The lower-cased text the page's filter searches: description, person,
 * merchant, source id, item code, barcode, "refund" for a refund, the
 * category's name, the date, the amount in its shortest decimal form
 * (12.5, not 12.50) and every tag, joined by single blanks.
 */
export function entrySearchText(t: Transaction, categoryName: string): string {
  let text =
    `${t.description} ${t.person ?? ""} ${t.merchant ?? ""} ${t.sourceId ?? ""} ${t.itemCode ?? ""} ` +
    `${t.barcode ?? ""} ${t.refund ? "refund" : ""} ${categoryName} ${t.date} ${t.amount}`;
  if (t.tags) for (const tag of t.tags) text += ` ${tag}`;
  return text.toLowerCase();
}

/** True while any filter narrows the list beyond the shown month. */
export function isFiltering(filter: ListFilter): boolean {
  return (
    Boolean(filter.receipt) ||
    filter.type !== "" ||
    filter.category !== "" ||
    filter.status !== "" ||
    filter.search !== "" ||
    filter.period !== "month"
  );
}

function compare(sort: SortOrder): (a: Transaction, b: Transaction) => number {
  if (sort === "amount") return (a, b) => b.amount - a.amount;
  const direction = sort === "newest" ? -1 : 1;
  return (a, b) => (a.date < b.date ? -direction : a.date > b.date ? direction : 0);
}

/** Search texts already made, by record and the category name they used. */
export type SearchTextCache = WeakMap<Transaction, { name: string; text: string }>;

/**
 * The search text of every transaction, in document order, made once per
 * budget document so that a keystroke only compares texts. A record that the
 * new document still holds, under the same category name, keeps its text.
 */
export function searchTexts(
  transactions: readonly Transaction[],
  categoryNames: ReadonlyMap<string, string>,
  cache: SearchTextCache = new WeakMap(),
): string[] {
  return transactions.map((t) => {
    const name = categoryNames.get(t.category) ?? "";
    const kept = cache.get(t);
    if (kept && kept.name === name) return kept.text;
    const text = entrySearchText(t, name);
    cache.set(t, { name, text });
    return text;
  });
}

/** An ordered list with the search text of each entry at the same place. */
export interface SearchList {
  entries: readonly Transaction[];
  texts: readonly string[];
}

// Sort keys: the order's value and then the stored place, packed into one
// number so that a plain numeric sort of a typed array gives a stable order.
// Places take the low 16 bits (at most 65,536 entries; the budget holds at
// most 50,000); the largest amount in cents times 65,536 stays below 2^53.
const placeBits = 65_536;
const maxCents = 100_000_000_000;

function dateKey(date: string): number {
  return (Number(date.slice(0, 4)) * 16 + Number(date.slice(5, 7))) * 32 + Number(date.slice(8, 10));
}

function orderValue(t: Transaction, sort: SortOrder): number {
  if (sort === "amount") return maxCents - Math.round(t.amount * 100);
  const key = dateKey(t.date);
  return sort === "newest" ? 10_000_000 - key : key;
}

/**
 * The entries in the chosen order (equal keys keep the stored order) with
 * their search texts beside them, so that filtering looks nothing up.
 */
export function sortedSearchList(transactions: readonly Transaction[], texts: readonly string[], sort: SortOrder): SearchList {
  const n = transactions.length;
  let order: ArrayLike<number>;
  if (n <= placeBits) {
    const keys = new Float64Array(n);
    for (let i = 0; i < n; i++) keys[i] = orderValue(transactions[i] as Transaction, sort) * placeBits + i;
    keys.sort();
    for (let i = 0; i < n; i++) keys[i] = (keys[i] as number) % placeBits;
    order = keys;
  } else {
    const compareAt = compare(sort);
    // Array sort is stable.
    order = Array.from({ length: n }, (_, i) => i).sort((a, b) =>
      compareAt(transactions[a] as Transaction, transactions[b] as Transaction),
    );
  }
  const entries = new Array<Transaction>(n);
  const sortedTexts = new Array<string>(n);
  for (let i = 0; i < n; i++) {
    const at = order[i] as number;
    entries[i] = transactions[at] as Transaction;
    sortedTexts[i] = texts[at] ?? "";
  }
  return { entries, texts: sortedTexts };
}

/** The entries of the list that pass every filter, in the list's order. */
export function filterTransactions(list: SearchList, filter: ListFilter): Transaction[] {
  const needle = filter.search.trim().toLowerCase();
  const { receipt, period, month, from, through, type, category, status, today } = filter;
  const { entries, texts } = list;
  const found: Transaction[] = [];
  for (let i = 0; i < entries.length; i++) {
    const t = entries[i] as Transaction;
    if (receipt && t.receiptId !== receipt) continue;
    if (period === "month" && t.date.slice(0, 7) !== month) continue;
    if (period === "range" && ((from !== "" && t.date < from) || (through !== "" && t.date > through))) continue;
    if (type !== "" && t.type !== type) continue;
    if (category !== "" && t.category !== category) continue;
    if (status === "posted" && t.date > today) continue;
    if (status === "future" && t.date <= today) continue;
    if (status === "recurring" && !t.isRecurring) continue;
    if (needle !== "" && !(texts[i] as string).includes(needle)) continue;
    found.push(t);
  }
  return found;
}

/** The entries that pass every filter, in the chosen order. */
export function matchingTransactions(
  transactions: readonly Transaction[],
  texts: readonly string[],
  filter: ListFilter,
  sort: SortOrder,
): Transaction[] {
  return filterTransactions(sortedSearchList(transactions, texts, sort), filter);
}

export function pageCount(count: number): number {
  return Math.ceil(count / pageSize);
}

export function pageRows<T>(list: readonly T[], page: number): T[] {
  return list.slice(page * pageSize, page * pageSize + pageSize);
}

/** The page kept within the pages there are. */
export function clampPage(page: number, count: number): number {
  return Math.min(page, Math.max(0, count - 1));
}

export function countNoun(count: number): string {
  return ` ${plural(count, "entry", "entries")}`;
}

/** The bulk deletion's title; the noun stays plural for every count. */
export function deleteTitle(count: number): string {
  return `Delete ${count} transactions?`;
}

/** The matching entries that are selected, in the matching order. */
export function chosenEntries(matching: readonly Transaction[], selected: ReadonlySet<string>): Transaction[] {
  if (selected.size === 0) return [];
  return matching.filter((t) => selected.has(t.id));
}

/** "All matching": empties a full selection, else selects every matching entry. */
export function toggleAllMatching(matching: readonly Transaction[], chosenCount: number): Set<string> {
  if (matching.length > 0 && chosenCount === matching.length) return new Set();
  return new Set(matching.map((t) => t.id));
}

/** A query value as the filter's text: absent gives empty, a list its first value. */
export function queryText(value: unknown): string {
  const first = Array.isArray(value) ? value[0] : value;
  return first == null ? "" : String(first);
}
