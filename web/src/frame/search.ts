// The search dialog's filter over every transaction of the budget.

export interface SearchableTransaction {
  description: string;
  date: string;
  amount: number;
  category: string;
  tags?: readonly string[];
}

export const searchLimit = 40;

/**
 * The first 40 transactions (in the given order, newest first) whose text of
 * description, date, amount (shortest decimal form: 12.5, not 12.50),
 * category name and tags contains the query, compared in lower case. A query
 * of blanks matches everything.
 */
export function searchTransactions<T extends SearchableTransaction>(
  sorted: readonly T[],
  query: string,
  categoryName: (id: string) => string,
): T[] {
  const needle = query.toLowerCase().trim();
  const found: T[] = [];
  for (const t of sorted) {
    if (found.length >= searchLimit) break;
    if (needle === "" || searchText(t, categoryName).includes(needle)) found.push(t);
  }
  return found;
}

function searchText(t: SearchableTransaction, categoryName: (id: string) => string): string {
  return [t.description, t.date, String(t.amount), categoryName(t.category), ...(t.tags ?? [])].join(" ").toLowerCase();
}

/** The line under the search field; it looks at the text as typed. */
export function searchCaption(typed: string): string {
  return (typed !== "" ? "Matches across all months" : "Recent transactions") + " · up to 40 entries";
}
