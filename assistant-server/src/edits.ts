// Edit batches: a list of changes applied in order to the budget read from
// the CSV. The whole batch succeeds or is refused; the given document is
// never changed.
import {
  categoryInUse,
  categoryNameTaken,
  categorySchema,
  checkLedgerEntries,
  matchPayments,
  newId,
  postDue,
  recordReceipt,
  recurringTransactionSchema,
  todayIso,
  transactionSchema,
  type BudgetDocument,
  type Category,
  type EntryType,
  type ReceiptDraft,
  type RecurringTransaction,
  type Transaction,
} from "./core";
import { fingerprint, UserError } from "./files";
import {
  AMBIGUOUS_CATEGORY,
  CATEGORY_EXISTS,
  CATEGORY_IN_USE,
  LIMITS_ON_EXPENSES,
  PAYMENT_EXISTS,
  ROW_PRESENT,
  UNKNOWN_ID,
} from "./messages";
import type { BudgetChange, ReceiptValues } from "./schemas";

interface WithId {
  id: string;
}

export function findRecord<T extends WithId>(list: readonly T[], id: string): T {
  const found = list.find((record) => record.id === id);
  if (!found) throw new UserError(UNKNOWN_ID);
  return found;
}

/** Gives the id of the category of `type` that `reference` names by id, or by its one matching name. */
export function resolveCategory(doc: BudgetDocument, reference: string, type: EntryType): string {
  const ofType = doc.categories.filter((category) => category.type === type);
  const byId = ofType.find((category) => category.id === reference);
  if (byId) return byId.id;
  const wanted = reference.toLowerCase();
  const byName = ofType.filter((category) => category.name.toLowerCase() === wanted);
  if (byName.length !== 1) throw new UserError(AMBIGUOUS_CATEGORY);
  return byName[0].id;
}

/** Places a record at the end of its list, replacing any record with the same id. */
function put<T extends WithId>(list: readonly T[], record: T): T[] {
  return [...list.filter((entry) => entry.id !== record.id), record];
}

function without<T extends WithId>(list: readonly T[], id: string): T[] {
  return list.filter((entry) => entry.id !== id);
}

function isScheduleAction(change: BudgetChange): boolean {
  return (
    change.action === "create_schedule" ||
    change.action === "update_schedule" ||
    change.action === "delete_schedule"
  );
}

/** The id that a household CSV import gives the row with this key. */
export function importId(rowKey: string): string {
  return `import-${fingerprint(rowKey.trim())}`;
}

function putCategory(doc: BudgetDocument, change: BudgetChange & { values: object }, existing: Category | null): BudgetDocument {
  const merged: Record<string, unknown> = {
    ...(existing ?? {}),
    ...change.values,
    id: existing ? existing.id : newId(),
  };
  if (merged.budgetLimit === null) delete merged.budgetLimit;
  const category = categorySchema.parse(merged) as Category;
  if (category.type !== "expense" && (category.budgetLimit != null || category.rollover === true)) {
    throw new UserError(LIMITS_ON_EXPENSES);
  }
  if (categoryNameTaken(doc.categories, category)) throw new UserError(CATEGORY_EXISTS);
  return { ...doc, categories: put(doc.categories, category) };
}

function putTransaction(
  doc: BudgetDocument,
  values: Record<string, unknown>,
  existing: Transaction | null,
  rowKey: string | undefined,
): BudgetDocument {
  const merged: Record<string, unknown> = { ...(existing ?? {}), ...values, id: existing ? existing.id : newId() };
  merged.category = resolveCategory(doc, String(merged.category), merged.type as EntryType);
  if (!existing && rowKey !== undefined) {
    const id = importId(rowKey);
    if (doc.transactions.some((entry) => entry.id === id || entry.sourceId === id)) {
      throw new UserError(ROW_PRESENT);
    }
    merged.id = id;
    merged.sourceId = id;
  }
  const transaction = transactionSchema.parse(merged) as Transaction;
  return { ...doc, transactions: put(doc.transactions, transaction) };
}

function putSchedule(
  doc: BudgetDocument,
  values: Record<string, unknown>,
  existing: RecurringTransaction | null,
): BudgetDocument {
  const merged: Record<string, unknown> = { ...(existing ?? {}), ...values, id: existing ? existing.id : newId() };
  merged.category = resolveCategory(doc, String(merged.category), merged.type as EntryType);
  if (merged.endDate === null) delete merged.endDate;
  if (merged.frequency !== "custom") delete merged.customFrequency;
  const schedule = recurringTransactionSchema.parse(merged) as RecurringTransaction;
  return { ...doc, recurringTransactions: put(doc.recurringTransactions, schedule) };
}

function receiptDraft(values: ReceiptValues): ReceiptDraft {
  return {
    ...values,
    tax: values.tax ?? "",
    discount: values.discount ?? "",
    lines: values.lines.map((line) => ({ ...line, person: line.person ?? "", tags: line.tags ?? [] })),
  } as ReceiptDraft;
}

function recordReceiptChange(doc: BudgetDocument, values: ReceiptValues, paymentId: string | undefined): BudgetDocument {
  const draft = receiptDraft(values);
  let possible = matchPayments(doc, draft);
  if (possible.length === 0 && draft.prepaid) {
    possible = matchPayments(doc, { ...draft, recordRemaining: !draft.recordRemaining });
  }
  if (possible.length > 0 && paymentId === undefined) throw new UserError(PAYMENT_EXISTS);
  return recordReceipt(doc, draft, paymentId ?? "", false);
}

function applyOne(doc: BudgetDocument, change: BudgetChange): BudgetDocument {
  switch (change.action) {
    case "create_category":
      return putCategory(doc, change, null);
    case "update_category":
      return putCategory(doc, change, findRecord(doc.categories, change.id));
    case "delete_category": {
      findRecord(doc.categories, change.id);
      if (categoryInUse(doc, change.id)) throw new UserError(CATEGORY_IN_USE);
      return { ...doc, categories: without(doc.categories, change.id) };
    }
    case "delete_transaction":
      findRecord(doc.transactions, change.id);
      return { ...doc, transactions: without(doc.transactions, change.id) };
    case "delete_schedule":
      findRecord(doc.recurringTransactions, change.id);
      return { ...doc, recurringTransactions: without(doc.recurringTransactions, change.id) };
    case "add_transaction":
      return putTransaction(doc, change.values, null, change.rowKey);
    case "update_transaction":
      return putTransaction(doc, change.values, findRecord(doc.transactions, change.id), undefined);
    case "create_schedule":
      return putSchedule(doc, change.values, null);
    case "update_schedule":
      return putSchedule(doc, change.values, findRecord(doc.recurringTransactions, change.id));
    case "record_receipt":
      return recordReceiptChange(doc, change.values, change.paymentId);
  }
}

/**
 * Applies a batch in order; each change sees the results of the earlier
 * ones. Gives the new, normalised document or throws (a `UserError` for the
 * assistant, any other error for the generic answer).
 */
export function applyChanges(
  document: BudgetDocument,
  changes: readonly BudgetChange[],
  today: string = todayIso(),
): BudgetDocument {
  let doc: BudgetDocument = {
    ...document,
    categories: [...document.categories],
    transactions: [...document.transactions],
    recurringTransactions: [...document.recurringTransactions],
  };
  for (const change of changes) doc = applyOne(doc, change);
  if (changes.some(isScheduleAction)) doc = postDue(doc, today);
  return checkLedgerEntries(doc);
}
