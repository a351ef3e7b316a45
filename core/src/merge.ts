// The import merge: appends imported transactions or schedules to a budget.
// It is the one place where an import's category texts become categories.

import {
  categorySchema,
  newId,
  type BudgetDocument,
  type Category,
  type EntryType,
  type RecurringTransaction,
  type Transaction,
} from "./records";
import { normalizeBudget } from "./repair";
import { rowErrorText } from "./transactionsCsv";

export interface MergeResult {
  data: BudgetDocument;
  added: number;
  duplicates: number;
}

type Entry = Transaction | RecurringTransaction;

/**
 * Appends `entries` to the document's transactions, or to its schedules when
 * `schedules` is set. An entry whose id the target list (or an earlier entry)
 * already has is counted as a duplicate and left out. Each entry's category
 * text is matched to a category of the entry's type by id, then by name
 * ignoring case; otherwise one new category of that name is made. The result
 * is checked and repaired as a whole; the document is never modified.
 */
export function mergeImported(
  document: BudgetDocument,
  entries: readonly Entry[],
  schedules: boolean,
): MergeResult {
  const target: readonly Entry[] = schedules ? document.recurringTransactions : document.transactions;
  const known = new Set<string>();
  for (const entry of target) known.add(entry.id);
  const fresh: Entry[] = [];
  let duplicates = 0;
  for (const entry of entries) {
    if (known.has(entry.id)) {
      duplicates += 1;
      continue;
    }
    known.add(entry.id);
    fresh.push(entry);
  }
  return { ...appendNewEntries(document, fresh, schedules), duplicates };
}

/**
 * The second half of `mergeImported`, for entries that the caller has
 * already told apart from the target list and from each other (the household
 * import does, against its own set of known ids): their category texts become
 * categories and they are appended, with no duplicates counted.
 */
export function appendNewEntries(
  document: BudgetDocument,
  entries: readonly Entry[],
  schedules: boolean,
): Omit<MergeResult, "duplicates"> {
  const categories: Category[] = [...document.categories];
  // The first category of each type by id and by lower-cased name.
  const byId = new Map<string, Category>();
  const byName = new Map<string, Category>();
  const remember = (category: Category): void => {
    const idKey = `${category.type}\u0000${category.id}`;
    const nameKey = `${category.type}\u0000${category.name.toLowerCase()}`;
    if (!byId.has(idKey)) byId.set(idKey, category);
    if (!byName.has(nameKey)) byName.set(nameKey, category);
  };
  categories.forEach(remember);

  const categoryFor = (text: string, type: EntryType): string => {
    const found = byId.get(`${type}\u0000${text}`) ?? byName.get(`${type}\u0000${text.toLowerCase()}`);
    if (found) return found.id;
    let made: Category;
    try {
      made = categorySchema.parse({ id: newId(), type, name: text });
    } catch (failure) {
      throw new Error(rowErrorText(failure));
    }
    categories.push(made);
    remember(made);
    return made.id;
  };

  const appended = entries.map((entry): Entry => ({ ...entry, category: categoryFor(entry.category.trim(), entry.type) }));

  const merged: BudgetDocument = {
    ...document,
    categories,
    transactions: schedules ? document.transactions : [...document.transactions, ...(appended as Transaction[])],
    recurringTransactions: schedules
      ? [...document.recurringTransactions, ...(appended as RecurringTransaction[])]
      : document.recurringTransactions,
  };
  return { data: normalizeBudget(merged), added: appended.length };
}
