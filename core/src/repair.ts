// The one entrance for whole budgets: check, repair, and the stored form.
// Every budget that enters the system (local storage, a restored backup, the
// full-ledger CSV, an import merge) passes through `normalizeBudget`.

import {
  budgetDocumentSchema,
  emptyBudget,
  newId,
  type BudgetDocument,
  type BudgetSettings,
  type Category,
  type EntryType,
  type SchemaIssue,
} from "./records";
import { maxCategories, maxCategoryIdLength } from "./limits";

export const duplicateCategoryMessage = "Two categories have the same ID. Resolve that in the backup first.";
export const duplicateScheduleMessage = "Two schedules have the same ID. Resolve that in the backup first.";
export const recoverySpaceMessage = "Remove unused categories to leave space for recovery.";
export const recoveryColor = "#0D7C7B";

/** The stored and exported form of a budget: `version` 1 first. */
export interface StoredBudget {
  version: 1;
  transactions: BudgetDocument["transactions"];
  recurringTransactions: BudgetDocument["recurringTransactions"];
  categories: BudgetDocument["categories"];
  settings: BudgetSettings;
}

/** The sentence for the first issue of a failed whole-budget check. */
export function issueSentence(issue: SchemaIssue): string {
  const path = issue.path.length === 0 ? "the backup" : issue.path.map(String).join(".");
  return `Check ${path} \u2014 ${issue.message}`;
}

/**
 * Checks a whole budget and repairs what can be repaired: repeated
 * transaction ids receive new ids, and entries whose category is missing or
 * of another type move into recovery categories. Fails with one sentence for
 * anything else. The argument is never modified.
 */
export function normalizeBudget(value: unknown): BudgetDocument {
  const checked = budgetDocumentSchema.safeParse(value);
  if (!checked.success) throw new Error(issueSentence(checked.issues[0]!));
  const { transactions, recurringTransactions, categories, settings } = checked.data;

  const byId = new Map<string, Category>();
  for (const category of categories) {
    if (byId.has(category.id)) throw new Error(duplicateCategoryMessage);
    byId.set(category.id, category);
  }

  const scheduleIds = new Set<string>();
  for (const rule of recurringTransactions) {
    if (scheduleIds.has(rule.id)) throw new Error(duplicateScheduleMessage);
    scheduleIds.add(rule.id);
  }

  // Recovery ids per type, once found, so that later entries reuse them.
  const recoveryIds = new Map<EntryType, string>();
  const recover = (type: EntryType): string => {
    const known = recoveryIds.get(type);
    if (known !== undefined) return known;
    let id = `recovered-${type}`;
    for (let found = byId.get(id); found !== undefined && found.type !== type; found = byId.get(id)) {
      id += "-";
      // A longer id could never be read back; treat it as lack of space.
      if (id.length > maxCategoryIdLength) throw new Error(recoverySpaceMessage);
    }
    if (!byId.has(id)) {
      if (categories.length >= maxCategories) throw new Error(recoverySpaceMessage);
      const category: Category = { id, type, name: `Recovered ${type}`, color: recoveryColor };
      categories.push(category);
      byId.set(id, category);
    }
    recoveryIds.set(type, id);
    return id;
  };
  const placeInCategory = (entry: { type: EntryType; category: string }): void => {
    const category = byId.get(entry.category);
    if (category === undefined || category.type !== entry.type) entry.category = recover(entry.type);
  };

  // One pass over the transactions: repeated ids, then the category.
  const transactionIds = new Set<string>();
  for (const entry of transactions) {
    if (transactionIds.has(entry.id)) {
      let id = newId();
      while (transactionIds.has(id)) id = newId();
      entry.id = id;
    }
    transactionIds.add(entry.id);
    placeInCategory(entry);
  }
  for (const rule of recurringTransactions) placeInCategory(rule);

  return { transactions, recurringTransactions, categories, settings };
}

/** The form in which a budget is stored and exported; it only reshapes. */
export function toDocument(document: BudgetDocument): StoredBudget {
  const { currency, startOfWeek, defaultCategories } = document.settings;
  return {
    version: 1,
    transactions: document.transactions,
    recurringTransactions: document.recurringTransactions,
    categories: document.categories,
    settings: { currency, startOfWeek, defaultCategories },
  };
}

/** Reads one key of local storage: a function, or anything with `getItem`. */
export type KeyReader = ((key: string) => string | null | undefined) | { getItem(key: string): string | null };

/** The keys of the earlier storage layout, in the order they are merged. */
export const legacyBudgetKeys = [
  ["transactions", "budget-transactions"],
  ["recurringTransactions", "budget-recurring"],
  ["categories", "budget-categories"],
  ["settings", "budget-settings"],
] as const;

/**
 * Turns the text stored under the budget's key into a budget. When nothing is
 * stored, builds one from the four keys of the earlier layout (only read,
 * never written or removed). Fails on text that is not JSON or on a failure of
 * `normalizeBudget`.
 */
export function loadStoredBudget(stored: string | null | undefined, readKey?: KeyReader): BudgetDocument {
  if (stored !== undefined && stored !== null) return normalizeBudget(JSON.parse(stored));
  const read = (key: string): string | null | undefined => {
    if (readKey === undefined) return undefined;
    return typeof readKey === "function" ? readKey(key) : readKey.getItem(key);
  };
  const assembled: Record<string, unknown> = { ...emptyBudget() };
  for (const [member, key] of legacyBudgetKeys) {
    const text = read(key);
    if (text !== undefined && text !== null) assembled[member] = JSON.parse(text);
  }
  return normalizeBudget(assembled);
}
