// The transaction form's rules: its starting values, the checks of a save in
// their fixed order, the fields handed to the budget store and the texts of
// its toasts and delete confirmation.
import { parseAmount, isValidDate } from "@core";
import type { EntryType, Transaction } from "@core";

export interface TransactionFormProps {
  entry?: Transaction;
  kind?: EntryType;
  category?: string;
}

export interface TransactionFormState {
  type: EntryType;
  amountText: string;
  description: string;
  date: string;
  category: string;
  refund: boolean;
  person: string;
  tagsText: string;
}

/** The fields the form sends; absent ones are sent as undefined to clear them. */
export interface TransactionFields {
  date: string;
  description: string;
  category: string;
  amount: number;
  type: EntryType;
  person: string | undefined;
  refund: true | undefined;
  tags: string[];
}

export const chooseCategoryMessage = "Choose a category.";
export const validDateMessage = "Enter a valid date.";

/** Writes an amount with exactly two decimals (12.5 gives "12.50"). */
export function amountText(amount: number): string {
  return amount.toFixed(2);
}

export function joinTags(tags: readonly string[] | undefined): string {
  return (tags ?? []).join(", ");
}

/**
 * Starting values: the entry's own when editing; otherwise the requested
 * type and category, dated today in today's month and on the first of any
 * other month shown.
 */
export function initialTransactionState(
  props: TransactionFormProps,
  today: string,
  month: string,
  categoryIdsOf: (type: EntryType) => string[],
): TransactionFormState {
  const entry = props.entry;
  const type: EntryType = entry?.type ?? props.kind ?? "expense";
  const date = entry?.date ?? (today.slice(0, 7) === month ? today : `${month}-01`);
  return {
    type,
    amountText: entry ? amountText(entry.amount) : "",
    description: entry?.description ?? "",
    date,
    category: entry?.category ?? props.category ?? categoryIdsOf(type)[0] ?? "",
    refund: entry?.refund ?? false,
    person: entry?.person ?? "",
    tagsText: joinTags(entry?.tags),
  };
}

/** Splits a tags text at commas: trimmed, empty parts and repeats dropped. */
export function parseTags(text: string): string[] {
  const seen = new Set<string>();
  for (const part of text.split(",")) {
    const tag = part.trim();
    if (tag) seen.add(tag);
  }
  return [...seen];
}

/**
 * Checks the form in the order amount, date, category and builds the fields.
 * Throws an Error carrying the first failure's sentence.
 */
export function buildTransactionFields(
  state: TransactionFormState,
  offeredCategoryIds: readonly string[],
  entry: Transaction | undefined,
): TransactionFields {
  const amount = parseAmount(state.amountText);
  if (!isValidDate(state.date)) throw new Error(validDateMessage);
  if (!offeredCategoryIds.includes(state.category)) throw new Error(chooseCategoryMessage);
  const person = state.person.trim();
  const tags =
    entry && state.tagsText === joinTags(entry.tags) ? [...(entry.tags ?? [])] : parseTags(state.tagsText);
  return {
    date: state.date,
    description: state.description.trim(),
    category: state.category,
    amount,
    type: state.type,
    person: person || undefined,
    refund: state.type === "expense" && state.refund ? true : undefined,
    tags,
  };
}

export type SaveKind = "update" | "duplicate" | "add";

/** The toast that confirms a save. */
export function saveToast(kind: SaveKind, date: string, today: string): string {
  if (kind === "update") return "Transaction updated";
  if (kind === "duplicate") return "Transaction duplicated";
  return date > today ? "Added to your forecast" : "Transaction added";
}

/** The note under the fields, if any. */
export function formNote(state: Pick<TransactionFormState, "date" | "type">, today: string): string {
  if (state.date > today) return "Future entries count toward your forecast until their date arrives.";
  if (state.type === "savings") return "Savings reduce what\u2019s available without adding to spending.";
  return "";
}

/** The receipt line note of an entry posted from a receipt. */
export function receiptNote(entry: Transaction | undefined): string {
  if (!entry?.receiptId) return "";
  return `Receipt item · ${entry.merchant ?? ""} · ${entry.receiptId.slice(-8)}. Changes affect this line only.`;
}

/** The body of the delete confirmation. */
export function deleteText(
  entry: Transaction,
  name: (id: string) => string,
  money: (amount: number) => string,
): string {
  const label = entry.description || name(entry.category);
  return `${label} · ${money(entry.amount)} on ${entry.date}. This cannot be undone.`;
}

