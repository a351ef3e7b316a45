// The category rules that every editor of a budget applies (the page's
// category store and the assistant server): one name per type, compared
// ignoring case, and no change of type or deletion while something refers to
// a category. Each caller words its own refusal.
import type { BudgetDocument, Category } from "./records";

type Named = Pick<Category, "id" | "type" | "name">;

/** True when another category of the same type already has this name, ignoring case. */
export function categoryNameTaken(categories: readonly Named[], category: Named): boolean {
  const name = category.name.toLowerCase();
  return categories.some((other) => other.id !== category.id && other.type === category.type && other.name.toLowerCase() === name);
}

/** True when a transaction or a schedule of the budget names the category's id. */
export function categoryInUse(document: Pick<BudgetDocument, "transactions" | "recurringTransactions">, id: string): boolean {
  return document.transactions.some((t) => t.category === id) || document.recurringTransactions.some((r) => r.category === id);
}
