// The read tools of the ledger modes, and the stored snapshot of the summary
// mode. None of them writes anything.
import {
  buildSummarySnapshot,
  checkSummarySnapshot,
  matchPayments,
  monthSummary,
  parseReceipt,
  todayIso,
  type BudgetDocument,
  type ReceiptDraft,
  type SummarySnapshot,
  type Transaction,
} from "./core";
import { guardedRead, SUMMARY_LIMIT } from "./files";
import { loadLedger } from "./ledger";

export interface PagingInput {
  offset?: number;
  limit?: number;
}

export interface LedgerPage<T> {
  count: number;
  offset: number;
  rows: T[];
  version: string;
}

export function page<T>(records: readonly T[], input: PagingInput, version: string): LedgerPage<T> {
  const offset = input.offset ?? 0;
  const limit = input.limit ?? 40;
  return { count: records.length, offset, rows: records.slice(offset, offset + limit), version };
}

/** Reads and strictly checks the stored snapshot of the summary mode. */
export async function readSummarySnapshot(file: string): Promise<SummarySnapshot> {
  const text = await guardedRead(file, SUMMARY_LIMIT);
  return checkSummarySnapshot(JSON.parse(text));
}

export async function ledgerSummary(csvPath: string, month: string | undefined, writable: boolean) {
  const loaded = await loadLedger(csvPath);
  const today = todayIso();
  const summary = monthSummary(loaded.data, month ?? today.slice(0, 7), today);
  const snapshot = buildSummarySnapshot(summary, loaded.data.settings.currency, true, false);
  const { income, expense, savings, net, available, savingsRate } = summary.forecast;
  return {
    ...snapshot,
    forecast: { income, expense, savings, net, available, savingsRate },
    budgets: summary.budgets.map(({ category, spent, carry, limit, remaining, fraction }) => ({
      category,
      spent,
      carry,
      limit,
      remaining,
      fraction,
    })),
    version: loaded.version,
    writable,
  };
}

export async function listCategories(csvPath: string, input: PagingInput) {
  const loaded = await loadLedger(csvPath);
  return page(loaded.data.categories, input, loaded.version);
}

export async function listSchedules(csvPath: string, input: PagingInput) {
  const loaded = await loadLedger(csvPath);
  return page(loaded.data.recurringTransactions, input, loaded.version);
}

export interface TransactionSearch extends PagingInput {
  month?: string;
  from?: string;
  to?: string;
  categoryId?: string;
  query?: string;
}

/** The searched texts of an entry, in lower case. */
function searchedTexts(transaction: Transaction): string[] {
  const texts = [
    transaction.description,
    transaction.merchant,
    transaction.person,
    transaction.itemCode,
    transaction.barcode,
    ...(transaction.tags ?? []),
  ];
  return texts.filter((text): text is string => typeof text === "string").map((text) => text.toLowerCase());
}

// Lower-cased texts per entry of a document; the kept budget of an unchanged
// file is the same document from call to call, so they are made once for it.
const loweredTexts = new WeakMap<readonly Transaction[], string[][]>();

function textsOf(transactions: readonly Transaction[]): string[][] {
  let texts = loweredTexts.get(transactions);
  if (texts === undefined) {
    texts = transactions.map(searchedTexts);
    loweredTexts.set(transactions, texts);
  }
  return texts;
}

export function searchTransactions(doc: BudgetDocument, input: TransactionSearch): Transaction[] {
  const query = input.query ? input.query.toLowerCase() : "";
  const monthPrefix = input.month ? `${input.month}-` : "";
  const texts = query ? textsOf(doc.transactions) : [];
  const matching = doc.transactions.filter(
    (entry, index) =>
      (!monthPrefix || entry.date.startsWith(monthPrefix)) &&
      (!input.from || entry.date >= input.from) &&
      (!input.to || entry.date <= input.to) &&
      (!input.categoryId || entry.category === input.categoryId) &&
      (!query || texts[index]!.some((text) => text.includes(query))),
  );
  // Newest first; Array.prototype.sort is stable, so equal dates keep the ledger's order.
  return matching.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}

export async function findTransactions(csvPath: string, input: TransactionSearch) {
  const loaded = await loadLedger(csvPath);
  return page(searchTransactions(loaded.data, input), input, loaded.version);
}

function reduced(payments: readonly Transaction[]) {
  return payments
    .slice(0, 10)
    .map(({ id, date, description, amount }) => ({ id, date, description, amount }));
}

export async function reviewReceipt(csvPath: string, text: string) {
  const loaded = await loadLedger(csvPath);
  const draft: ReceiptDraft = parseReceipt(text, loaded.data);
  const answer: Record<string, unknown> = { draft };
  if (draft.prepaid) {
    answer.remainingPaymentMatches = reduced(matchPayments(loaded.data, { ...draft, recordRemaining: true }));
  }
  answer.matches = reduced(matchPayments(loaded.data, draft));
  answer.version = loaded.version;
  return answer;
}
