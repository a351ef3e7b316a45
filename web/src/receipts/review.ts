// The pure parts of reviewing a receipt: which items need attention, the
// chooser lists, item summaries, the recent receipts and the example.

import {
  addAmounts,
  amountCents,
  matchKey,
  signedAmount,
  type BudgetDocument,
  type ReceiptDraft,
  type ReceiptLine,
  type Transaction,
} from "@core";

/** A new, empty receipt item. */
export function emptyLine(): ReceiptLine {
  return { description: "", amount: "", category: "", person: "", tags: [] };
}

/** True when an item cannot be posted as it stands. */
export function needsAttention(line: ReceiptLine): boolean {
  if (!line.description.trim() || !line.category.trim()) return true;
  try {
    return amountCents(line.amount) <= amountCents(line.discount ?? "");
  } catch {
    return true;
  }
}

/** Trimmed values, empties dropped, each once in first-seen order. */
export function uniqueValues(values: Iterable<string>): string[] {
  const seen = new Set<string>();
  for (const value of values) {
    const trimmed = value.trim();
    if (trimmed) seen.add(trimmed);
  }
  return [...seen];
}

/** The expenses among the last 150 transactions, the most recently added first. */
export function recentExpenses(budget: Pick<BudgetDocument, "transactions">): Transaction[] {
  const recent: Transaction[] = [];
  const list = budget.transactions;
  for (let i = list.length - 1; i >= Math.max(0, list.length - 150); i -= 1) {
    if (list[i]!.type === "expense") recent.push(list[i]!);
  }
  return recent;
}

export interface ChooserOptions {
  categories: string[];
  persons: string[];
  tags: string[];
}

export function chooserOptions(draft: ReceiptDraft, budget: Pick<BudgetDocument, "transactions" | "categories">): ChooserOptions {
  const recent = recentExpenses(budget);
  return {
    categories: uniqueValues([
      ...draft.lines.map((line) => line.category),
      "Groceries",
      "Household",
      "Shopping",
      "Clothing",
      ...budget.categories.filter((category) => category.type === "expense").map((category) => category.name),
    ]),
    persons: uniqueValues([
      ...draft.lines.map((line) => line.person),
      ...recent.map((entry) => entry.person ?? ""),
      "Me",
      "Shared",
      "Kids",
      "Boys",
    ]),
    tags: uniqueValues([
      ...draft.lines.flatMap((line) => line.tags),
      ...recent.flatMap((entry) => entry.tags ?? []),
      "groceries",
      "household",
      "clothing",
    ]),
  };
}

/** Category (or "Choose category"), person, and the tags that do not repeat the category. */
export function lineSummary(line: ReceiptLine): string {
  const categoryKey = matchKey(line.category);
  return [
    line.category.trim() || "Choose category",
    line.person.trim(),
    ...line.tags.filter((tag) => matchKey(tag) !== categoryKey),
  ]
    .filter((part) => part !== "")
    .join(" · ");
}

/** The items' category names that no expense category has yet (ignoring case). */
export function newCategoryNames(draft: ReceiptDraft, budget: Pick<BudgetDocument, "categories">): string[] {
  const known = new Set(budget.categories.filter((c) => c.type === "expense").map((c) => c.name.toLowerCase()));
  return uniqueValues(draft.lines.map((line) => line.category)).filter((name) => !known.has(name.toLowerCase()));
}

/**
 * The later items that "Apply to … more matching …" fills: not yet reviewed,
 * and with the same item code, or (without one) no code and the same
 * non-empty text key.
 */
export function matchingLater(lines: readonly ReceiptLine[], index: number, reviewed: ReadonlySet<ReceiptLine>): number[] {
  const current = lines[index];
  if (!current) return [];
  const code = current.itemCode ?? "";
  const key = code ? "" : matchKey(current.description);
  if (!code && !key) return [];
  const found: number[] = [];
  for (let i = index + 1; i < lines.length; i += 1) {
    const line = lines[i]!;
    if (reviewed.has(line)) continue;
    if (code ? line.itemCode === code : !line.itemCode && matchKey(line.description) === key) found.push(i);
  }
  return found;
}

export interface RecentReceipt {
  id: string;
  merchant: string;
  date: string;
  count: number;
  amount: number;
}

/** Receipts by their entries, newest date first; refunds count negative. */
export function recentReceipts(sorted: readonly Transaction[], limit = 6): RecentReceipt[] {
  const groups = new Map<string, RecentReceipt>();
  for (const entry of sorted) {
    if (!entry.receiptId) continue;
    const group = groups.get(entry.receiptId);
    if (group) {
      group.count += 1;
      group.amount = addAmounts(group.amount, signedAmount(entry));
    } else {
      groups.set(entry.receiptId, {
        id: entry.receiptId,
        merchant: entry.merchant || "Receipt",
        date: entry.date,
        count: 1,
        amount: signedAmount(entry),
      });
    }
  }
  return [...groups.values()].slice(0, limit);
}

/** The example receipt's text for a given day. */
export function exampleReceiptText(today: string): string {
  return ["Costco", today, "Milk 6.99", "Boys jeans 19.99", "Bananas 2.99", "Coupon -2.00", "Tax 1.60", "Total 29.57"].join("\n");
}
