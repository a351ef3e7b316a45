// The budget store: the one road by which the page reads and changes the
// budget. Every change builds a new document and hands it to `commit`, which
// enforces the record limits, refuses to overwrite another window's text,
// writes the whole document to storage and only then makes it current.
import { defineStore } from "pinia";
import { computed, ref, shallowRef } from "vue";
import {
  budgetSettingsSchema,
  emptyBudget,
  loadStoredBudget,
  maxCategories,
  maxRecurringTransactions,
  maxTransactions,
  newId,
  postDue,
  recurringTransactionSchema,
  todayIso,
  totals,
  signedAmount,
  storedBudgetText,
  addAmounts,
  transactionSchema,
} from "@core";
import type {
  BudgetDocument,
  BudgetSettings,
  EntryType,
  RecurringTransaction,
  Transaction,
} from "@core";
import { budgetKey, pageStorage } from "../platform/storage";
import { failureText } from "../platform/failure";

export const limitMessage = "This budget exceeds the local record limit. Export a backup before continuing.";
export const changedMessage = "This budget changed in another window. Reload before editing.";
export const saveMessage = "Could not save this change. Check available device storage and export your budget.";
export const openMessage =
  "Could not open the saved budget. Nothing was overwritten. Download the original file for recovery.";
/** An edit whose entry was removed meanwhile (another window, the linked file). */
export const missingEntryMessage = "This entry no longer exists.";

/** Normal: writes and posts; Blocked: refuses every write; Example: memory only. */
export type BudgetMode = "normal" | "blocked" | "example";

export interface CategoryTotal {
  income: number;
  expense: number;
}

type Changes<T> = { [K in keyof T]?: T[K] | undefined };

/**
 * Runs `task` when the page has nothing else to do: at an idle moment where
 * the engine reports one, else a moment after the next two frames have been
 * drawn (the window's web view has no idle callback; right after the second
 * frame the start's later frames are still being drawn, and a task there
 * delays them), else after a short pause.
 */
function whenIdle(task: () => void): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => task(), { timeout: 2_000 });
  else if (typeof requestAnimationFrame === "function") {
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(task, 100)));
  } else setTimeout(task, 250);
}

export const useBudgetStore = defineStore("budget", () => {
  // Public state. `data` is replaced whole on every change, never changed in
  // place, so a shallow reference is enough and avoids proxies over every record.
  const data = shallowRef<BudgetDocument>(emptyBudget());
  const error = ref("");
  const todayISO = ref(todayIso());
  const demo = ref(false);

  // Private state: the exact text last read from or written to the key (null
  // when the key held nothing at the last load), and whether writes are refused.
  let storedText: string | null = null;
  // The document whose exact stored text `storedText` is, when known: a
  // commit builds the next text from it instead of serialising every record.
  let storedFor: BudgetDocument | null = null;
  const isBlocked = ref(false);
  // Set when the key was read or written in the current task and then held
  // `storedText`. Another window's write reaches this page only between tasks,
  // so until the task ends a second read would give the same text: the start
  // (load, then sync, then perhaps a commit of due entries) reads and compares
  // the whole stored text once.
  let keyCheckedThisTask = false;
  function keyChecked(): void {
    if (keyCheckedThisTask) return;
    keyCheckedThisTask = true;
    queueMicrotask(() => (keyCheckedThisTask = false));
  }

  const transactions = computed(() => data.value.transactions);
  const recurringTransactions = computed(() => data.value.recurringTransactions);
  const settings = computed(() => data.value.settings);
  const sortedTransactions = computed(() =>
    // Array sort is stable: entries of one date keep their document order.
    [...data.value.transactions].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0)),
  );
  const allTotals = computed(() => totals(data.value.transactions));
  const totalIncome = computed(() => allTotals.value.income);
  const totalExpense = computed(() => allTotals.value.expense);
  const totalSavings = computed(() => allTotals.value.savings);
  const balance = computed(() => allTotals.value.net);
  const mode = computed<BudgetMode>(() => (demo.value ? "example" : isBlocked.value ? "blocked" : "normal"));

  // Read operations.

  function getTransactionById(id: string): Transaction | undefined {
    return data.value.transactions.find((t) => t.id === id);
  }

  function getTransactionsByCategory(categoryId: string): Transaction[] {
    return data.value.transactions.filter((t) => t.category === categoryId);
  }

  function getTransactionsByType(type: EntryType): Transaction[] {
    return data.value.transactions.filter((t) => t.type === type);
  }

  function getTransactionsByDateRange(from: string, to: string): Transaction[] {
    return data.value.transactions.filter((t) => from <= t.date && t.date <= to);
  }

  function getRecurringTransactionById(id: string): RecurringTransaction | undefined {
    return data.value.recurringTransactions.find((r) => r.id === id);
  }

  /** Income and expense per category id; a Map, since ids are free text. */
  function getCategoryTotals(): Map<string, CategoryTotal> {
    const result = new Map<string, CategoryTotal>();
    for (const t of data.value.transactions) {
      let entry = result.get(t.category);
      if (!entry) {
        entry = { income: 0, expense: 0 };
        result.set(t.category, entry);
      }
      if (t.type === "income") entry.income = addAmounts(entry.income, signedAmount(t));
      else if (t.type === "expense") entry.expense = addAmounts(entry.expense, signedAmount(t));
    }
    return result;
  }

  // Storing.

  /**
   * Whether the key still holds `storedText`, read and compared at most once
   * per task. A different text blocks every later write with
   * `changedMessage`; what an unreadable key means is the caller's to say.
   */
  function storedTextHeld(): "held" | "changed" | "unreadable" {
    if (keyCheckedThisTask) return "held";
    let current: string | null;
    try {
      current = pageStorage().getItem(budgetKey);
    } catch {
      return "unreadable";
    }
    if (current !== storedText) {
      isBlocked.value = true;
      error.value = changedMessage;
      return "changed";
    }
    return "held";
  }

  function commit(document: BudgetDocument): void {
    if (
      document.transactions.length > maxTransactions ||
      document.recurringTransactions.length > maxRecurringTransactions ||
      document.categories.length > maxCategories
    ) {
      throw new Error(limitMessage);
    }
    if (!demo.value) {
      if (isBlocked.value) throw new Error(error.value);
      const held = storedTextHeld();
      if (held === "unreadable") {
        error.value = saveMessage;
        throw new Error(saveMessage);
      }
      if (held === "changed") throw new Error(changedMessage);
      const storage = pageStorage();
      const text = storedBudgetText(
        document,
        storedFor !== null && storedText !== null ? { document: storedFor, text: storedText } : undefined,
      );
      try {
        storage.setItem(budgetKey, text);
      } catch {
        error.value = saveMessage;
        throw new Error(saveMessage);
      }
      storedText = text;
      storedFor = document;
      keyChecked();
    }
    // The error clears before the document is replaced, so observers of
    // `data` see the state after the commit.
    error.value = "";
    data.value = document;
  }

  function generateRecurringTransactions(until: string = todayIso()): number {
    const current = data.value;
    if (current.recurringTransactions.length === 0 || isBlocked.value) return 0;
    const next = postDue(current, until);
    const count = next.transactions.length - current.transactions.length;
    // postDue replaces a schedule record only when its cursor moved.
    const moved = next.recurringTransactions.some((r, i) => r !== current.recurringTransactions[i]);
    if (count > 0 || moved) commit(next);
    return count;
  }

  function loadFromLocalStorage(post = true): void {
    if (demo.value) data.value = emptyBudget();
    demo.value = false;
    isBlocked.value = false;
    error.value = "";
    const storage = pageStorage();
    let document: BudgetDocument;
    storedFor = null;
    try {
      storedText = storage.getItem(budgetKey);
      keyChecked();
      document = loadStoredBudget(storedText ?? undefined, storage);
    } catch {
      isBlocked.value = true;
      error.value = openMessage;
      return;
    }
    data.value = document;
    whenIdle(() => recognizeStoredText(document));
    if (post) {
      try {
        generateRecurringTransactions();
      } catch (cause) {
        error.value = failureText(cause);
      }
    }
  }

  /**
   * Once the page is idle after a load: when the text read is exactly what
   * this budget serialises to (as it is whenever this page wrote it), the
   * first commit can build on it too. Nothing is decided from the comparison
   * but that; the stored text itself is never changed here.
   */
  function recognizeStoredText(loaded: BudgetDocument): void {
    if (storedFor !== null || storedText === null || data.value !== loaded || isBlocked.value) return;
    if (storedBudgetText(loaded) === storedText) storedFor = loaded;
  }

  function sync(): void {
    todayISO.value = todayIso();
    if (isBlocked.value || demo.value) return;
    // Unreadable storage: the next commit reports it; another window's text
    // blocks the page.
    if (storedTextHeld() !== "held") return;
    keyChecked();
    try {
      generateRecurringTransactions(todayISO.value);
    } catch (cause) {
      error.value = failureText(cause);
    }
  }

  function useSample(document: BudgetDocument): void {
    demo.value = true;
    error.value = "";
    isBlocked.value = false;
    data.value = document;
  }

  // Change operations: each builds a new document and commits it; a failure
  // leaves `data` as it was and reaches the caller.

  function addTransaction(input: Changes<Transaction>): Transaction {
    const record = transactionSchema.parse({ ...input, id: newId() }) as Transaction;
    commit({ ...data.value, transactions: [...data.value.transactions, record] });
    return record;
  }

  function updateTransaction(id: string, changes: Changes<Transaction>): Transaction {
    const list = data.value.transactions;
    const index = list.findIndex((t) => t.id === id);
    if (index < 0) throw new Error(missingEntryMessage);
    const old = list[index] as Transaction;
    const record = transactionSchema.parse({ ...old, ...changes, id: old.id }) as Transaction;
    const next = list.slice();
    next[index] = record;
    commit({ ...data.value, transactions: next });
    return record;
  }

  function deleteTransactions(ids: Iterable<string>): void {
    const remove = ids instanceof Set ? (ids as Set<string>) : new Set(ids);
    commit({ ...data.value, transactions: data.value.transactions.filter((t) => !remove.has(t.id)) });
  }

  function deleteTransaction(id: string): void {
    deleteTransactions(new Set([id]));
  }

  function scheduleInput(input: Changes<RecurringTransaction>): Changes<RecurringTransaction> {
    // A savings schedule always stores a positive amount.
    if (input.type === "savings" && typeof input.amount === "number") return { ...input, amount: Math.abs(input.amount) };
    return input;
  }

  function addRecurringTransaction(input: Changes<RecurringTransaction>, post = false): RecurringTransaction {
    const record = recurringTransactionSchema.parse(scheduleInput({ ...input, id: newId() })) as RecurringTransaction;
    let next: BudgetDocument = {
      ...data.value,
      recurringTransactions: [...data.value.recurringTransactions, record],
    };
    if (post) next = postDue(next, todayISO.value);
    commit(next);
    return record;
  }

  function updateRecurringTransaction(
    id: string,
    changes: Changes<RecurringTransaction>,
    post = false,
  ): RecurringTransaction {
    const list = data.value.recurringTransactions;
    const index = list.findIndex((r) => r.id === id);
    if (index < 0) throw new Error(missingEntryMessage);
    const old = list[index] as RecurringTransaction;
    const record = recurringTransactionSchema.parse({ ...old, ...changes, id: old.id }) as RecurringTransaction;
    const rules = list.slice();
    rules[index] = record;
    let next: BudgetDocument = { ...data.value, recurringTransactions: rules };
    if (post) next = postDue(next, todayISO.value);
    commit(next);
    return record;
  }

  function deleteRecurringTransaction(id: string): void {
    const list = data.value.recurringTransactions;
    if (!list.some((r) => r.id === id)) throw new Error(missingEntryMessage);
    commit({ ...data.value, recurringTransactions: list.filter((r) => r.id !== id) });
  }

  function updateSettings(changes: Changes<BudgetSettings>): BudgetSettings {
    // One bad value (a currency code of the wrong form) would make the stored
    // budget unloadable, so the strict settings check runs before the commit.
    const checked = budgetSettingsSchema.parse({ ...data.value.settings, ...changes });
    commit({ ...data.value, settings: checked });
    return checked;
  }

  function clearAll(): void {
    commit({ ...data.value, transactions: [], recurringTransactions: [] });
  }

  return {
    data,
    error,
    todayISO,
    demo,
    transactions,
    recurringTransactions,
    settings,
    sortedTransactions,
    totalIncome,
    totalExpense,
    totalSavings,
    balance,
    mode,
    getTransactionById,
    getTransactionsByCategory,
    getTransactionsByType,
    getTransactionsByDateRange,
    getRecurringTransactionById,
    getCategoryTotals,
    addTransaction,
    updateTransaction,
    deleteTransactions,
    deleteTransaction,
    addRecurringTransaction,
    updateRecurringTransaction,
    deleteRecurringTransaction,
    updateSettings,
    clearAll,
    commit,
    generateRecurringTransactions,
    loadFromLocalStorage,
    sync,
    useSample,
    postDue,
  };
});
