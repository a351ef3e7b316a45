// The category dialog's state and what saving it hands to the category store.
import { parseAmount } from "@core";
import type { Category, EntryType, Transaction } from "@core";

export const defaultNewColor = "#3478d4";
export const nameMissingMessage = "Name your category.";

export interface CategoryFormState {
  name: string;
  type: EntryType;
  /** The colour as the colour input reports it: "#" and six lower-case digits. */
  color: string;
  limitText: string;
  rollover: boolean;
  rolloverFrom: string;
}

/** The earliest month among the dates of the category's transactions, if any. */
function earliestMonth(transactions: readonly Transaction[], id: string): string | undefined {
  let first: string | undefined;
  for (const t of transactions) if (t.category === id && (first === undefined || t.date < first)) first = t.date;
  return first?.slice(0, 7);
}

export function initialCategoryState(
  category: Category | undefined,
  kind: EntryType | undefined,
  transactions: readonly Transaction[],
  month: string,
): CategoryFormState {
  const proposed =
    category?.rolloverFrom ?? (category?.rollover ? earliestMonth(transactions, category.id) : undefined) ?? month;
  return {
    name: category?.name ?? "",
    type: category?.type ?? kind ?? "expense",
    color: (category?.color ?? defaultNewColor).toLowerCase(),
    limitText: category?.budgetLimit !== undefined ? category.budgetLimit.toFixed(2) : "",
    rollover: category?.rollover ?? false,
    rolloverFrom: proposed,
  };
}

/** Which of the optional controls show. */
export function visibleControls(state: CategoryFormState): { limit: boolean; rollover: boolean; month: boolean } {
  const limit = state.type === "expense";
  const rollover = limit && state.limitText !== "";
  return { limit, rollover, month: rollover && state.rollover };
}

export type CategoryChanges = Pick<Category, "name" | "type" | "color"> &
  { budgetLimit: number | undefined; rollover: boolean | undefined; rolloverFrom: string | undefined };

/**
 * The changes saving hands to the store. The limit is read first, so a wrong
 * limit's message wins over a missing name. The colour input reports lower
 * case: a colour the person did not change goes back exactly as stored, so
 * saving does not rewrite a category whose colour is stored in upper case.
 */
export function categoryChanges(state: CategoryFormState, existing: Category | undefined): CategoryChanges {
  const limitText = state.limitText.trim();
  const budgetLimit = state.type === "expense" && limitText !== "" ? parseAmount(limitText) : undefined;
  const carrying = budgetLimit !== undefined && state.rollover;
  if (state.name.trim() === "") throw new Error(nameMissingMessage);
  const color = existing && existing.color.toLowerCase() === state.color ? existing.color : state.color;
  return {
    type: state.type,
    name: state.name,
    color,
    budgetLimit,
    // Not carrying: cleared, or left absent when it never was set.
    rollover: carrying ? true : existing?.rollover === undefined ? undefined : false,
    rolloverFrom: carrying ? state.rolloverFrom : undefined,
  };
}
